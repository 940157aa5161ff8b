/*
 * Registers the game, demo and showcase scenes with a world through a single call.
 */
#include "scene/Scenes.hpp"

#include "scene/DemoScene.hpp"
#include "scene/GameScene.hpp"
#include "scene/ShowcaseScene.hpp"

namespace zest {

void registerScenes(World& world) {
    registerGameScene(world);
    registerDemoScene(world);
    registerShowcaseScene(world);
}

}  // namespace zest
