/*
 * Builds a ball, a gate and a blade, each with a circle collider, around one controller. The
 * "blade" and "gate" tags must match the strings DemoBall compares, or its reports stop.
 */
#include "scene/DemoScene.hpp"

#include "engine/CircleCollider2D.hpp"
#include "engine/Rigidbody2D.hpp"
#include "engine/World.hpp"
#include "scene/DemoBall.hpp"
#include "scene/DemoBlade.hpp"
#include "scene/DemoController.hpp"

namespace zest {

namespace {

void buildDemo(World& w) {
    GameObject& root = w.create("Demo");
    auto& controller = root.AddComponent<DemoController>();

    GameObject& ball = w.create("Ball");
    ball.setTag("ball");
    ball.transform().setPosition({0, -5.5f});
    controller.ball = &ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>(0.5f, true);
    ball.AddComponent<DemoBall>().controller = &controller;

    GameObject& gate = w.create("Gate");
    gate.setTag("gate");
    // The radii sum to 1.7 and the centres start 4 apart, so the ball must rise 2.3, to y = -3.2,
    // before they touch.
    gate.transform().setPosition({0, -1.5f});
    gate.AddComponent<CircleCollider2D>(1.2f, true);

    GameObject& blade = w.create("Blade");
    blade.setTag("blade");
    auto& bladeBody = blade.AddComponent<Rigidbody2D>();
    // Kinematic, so gravity and collisions do not move the blade.
    bladeBody.bodyType = BodyType::Kinematic;
    auto& bladeMover = blade.AddComponent<DemoBlade>();
    bladeMover.body = &bladeBody;
    bladeMover.edge = &blade.AddComponent<CircleCollider2D>(0.25f, true);
}

}  // namespace

void registerDemoScene(World& world) { world.registerScene("Demo", buildDemo); }

}  // namespace zest
