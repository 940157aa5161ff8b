#include "scene/Scenes.hpp"

#include "scene/DemoScene.hpp"
#include "scene/GameScene.hpp"

namespace zest {

void registerScenes(World& world) {
    registerGameScene(world);
    registerDemoScene(world);
}

}  // namespace zest
