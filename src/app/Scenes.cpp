/*
 * Adds the demo and showcase scenes to a world's registered scenes.
 */
#include "app/Scenes.hpp"

#include "tools/DemoScene.hpp"
#include "tools/ShowcaseScene.hpp"

namespace zest {

void registerToolScenes(World& world) {
    registerDemoScene(world);
    registerShowcaseScene(world);
}

}  // namespace zest
