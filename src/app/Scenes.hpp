#pragma once

namespace zest {

class World;

/// Registers every scene with the world: the game's "Game" and the engine demonstration "Demo".
void registerScenes(World& world);

}  // namespace zest
