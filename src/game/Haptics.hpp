#pragma once
// Device vibration for the game: the platform's vibrator (when there is one) plus one "vibrate"
// trace event per request.
namespace zest {

class World;

class Haptics {
public:
    static void Vibrate(World& world, int milliseconds);
};

}  // namespace zest
