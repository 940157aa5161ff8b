#pragma once
// Device vibration for the game, through the platform's vibrator when there is one. Tools see the
// requests through a tracing vibrator (the simulator's), so each request is traced exactly once.
namespace zest {

class World;

class Haptics {
public:
    static void Vibrate(World& world, int milliseconds);
};

}  // namespace zest
