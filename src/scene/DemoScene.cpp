#include "scene/DemoScene.hpp"

#include "engine/World.hpp"
#include "scene/DemoController.hpp"

namespace zest {

namespace {

void buildDemo(World& w) {
    GameObject& root = w.create("Demo");
    root.AddComponent<DemoController>();

    GameObject& ball = w.create("Ball");
    ball.setTag("ball");
    ball.transform().setPosition({0, -2});
}

}  // namespace

void registerDemoScene(World& world) { world.registerScene("Demo", buildDemo); }

}  // namespace zest
