#include "app/Scenes.hpp"

#include "tools/DemoScene.hpp"
#include "scene/GameScene.hpp"
#include "tools/ShowcaseScene.hpp"

namespace zest {

void registerScenes(World& world) {
    registerGameScene(world);
    registerDemoScene(world);
    registerShowcaseScene(world);
}

}  // namespace zest
