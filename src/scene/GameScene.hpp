#pragma once
// The game scene, built in code: the controllers with their references and values, the interface
// objects with their fixed names, the sound channels and clips, and the templates.
#include <string>
#include <vector>

namespace zest {

class World;

/// Registers "Game" with the world.
void registerGameScene(World& world);
/// Builds the game scene into the world (the registered builder).
void buildGameScene(World& world);
/// Every clip name the game plays through the sound manager.
const std::vector<std::string>& gameClipNames();

}  // namespace zest
