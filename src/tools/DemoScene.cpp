/*
 * Builds the Demo scene in the world it is given: a ball on a rigid body, a gate, a kinematic
 * blade and a small panel. The components are wired to one another here, many by raw pointers, so
 * the objects pointed to must live as long as those that use them. The controller is made first
 * because the ball, the counts text and the button are all tied to it.
 */
#include "tools/DemoScene.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "tools/DemoBall.hpp"
#include "tools/DemoBlade.hpp"
#include "tools/DemoController.hpp"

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
    gate.transform().setPosition({0, -1.5f});
    // The ball's circle ends at y = -5.5 + 0.5 = -5 and this one starts at -1.5 - 1.2 = -2.7, so
    // the two begin 2.3 units apart.
    gate.AddComponent<CircleCollider2D>(1.2f, true);

    GameObject& blade = w.create("Blade");
    blade.setTag("blade");
    auto& bladeBody = blade.AddComponent<Rigidbody2D>();
    // Kinematic keeps gravity and collisions from moving the blade; DemoBlade is handed the body
    // and the collider it works with.
    bladeBody.bodyType = BodyType::Kinematic;
    auto& bladeMover = blade.AddComponent<DemoBlade>();
    bladeMover.body = &bladeBody;
    bladeMover.edge = &blade.AddComponent<CircleCollider2D>(0.25f, true);

    // The interface: a panel in the top-left corner with the counts and a button that throws.
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = w.create("Panel", &canvas);
    panel.AddComponent<RectTransform>().place({0, 1}, {40, -40}, {420, 220});
    panel.AddComponent<Image>().color = Color{0.1f, 0.12f, 0.18f, 0.8f};

    GameObject& counts = w.create("Counts", &panel);
    counts.AddComponent<RectTransform>().place({0.5f, 1}, {0, -20}, {380, 60});
    auto& countsText = counts.AddComponent<Text>();
    countsText.alignment = TextAnchor::MiddleCenter;
    controller.counts = &countsText;

    GameObject& button = w.create("ThrowButton", &panel);
    button.AddComponent<RectTransform>().place({0.5f, 0}, {0, 20}, {260, 90});
    button.AddComponent<Image>().color = Color{0.95f, 0.55f, 0.15f, 1};
    // The call is bound by name, so this string must match a name under which DemoController
    // offers its method.
    button.AddComponent<Button>().onClick.addCall(controller, "Throw");
    GameObject& label = w.create("Label", &button);
    label.AddComponent<RectTransform>().stretch();
    auto& labelText = label.AddComponent<Text>();
    labelText.text = "Throw";
    labelText.alignment = TextAnchor::MiddleCenter;
}

}  // namespace

void registerDemoScene(World& world) { world.registerScene("Demo", buildDemo); }

}  // namespace zest
