#pragma once

namespace zest {

class World;

/// Registers "Demo": a small scene of the engine's parts (touch input, a thrown body, a kinematic
/// blade, triggers, a controller that describes itself) used by the simulator's tests and benchmarks.
void registerDemoScene(World& world);

}  // namespace zest
