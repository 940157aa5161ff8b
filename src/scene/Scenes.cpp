#include "scene/Scenes.hpp"

#include "scene/DemoScene.hpp"

namespace zest {

// The game adds its "Game" scene here; until then the App starts in "Demo".
void registerScenes(World& world) { registerDemoScene(world); }

}  // namespace zest
