#pragma once
// Device vibration for the game, through the platform's vibrator when there is one. Tools see the
// requests through a tracing vibrator (the simulator's), so each request is traced exactly once.
// Nothing vibrates while the player has switched vibration off in the settings.
namespace zest {

class World;

class Haptics {
public:
    static void Vibrate(World& world, int milliseconds);
};

}  // namespace zest
