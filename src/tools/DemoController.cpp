/*
 * Keeps the ball in play: Start makes the first throw, Update throws again once the ball drops
 * below fallOutY, and BallSliced hides it and schedules the next Throw. Update also tallies input
 * and refreshes the label last, so it shows a throw made in that frame.
 */
#include "tools/DemoController.hpp"

#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"

namespace zest {

void DemoController::Start() { Throw(); }

void DemoController::Throw() {
    if (!ball) return;
    World& w = world();
    ball->gameObject().SetActive(true);
    // The start also steers the throw: x = 3 gives a sideways speed of -1.2, give or take 0.5,
    // back towards the middle.
    float x = w.random.Range(-3.0f, 3.0f);
    ball->transform().setPosition({x, -5.5f});
    ball->stop();
    // Towards the middle, high enough to pass the ring and fall back.
    ball->velocity = {-x * 0.4f + w.random.Range(-0.5f, 0.5f), w.random.Range(10.0f, 11.5f)};
    ++throws;
}

void DemoController::BallSliced() {
    ++slices;
    // Gone for a moment, like a cut fruit, then thrown again.
    ball->gameObject().SetActive(false);
    // The name must match the one the constructor registers.
    Invoke("Throw", 0.5f);
}

void DemoController::Update() {
    World& w = world();
    for (int i = 0; i < w.input.touchCount(); ++i) {
        const Touch& t = w.input.GetTouch(i);
        lastTouch = w.camera.ScreenToWorldPoint(t.position);
        if (t.phase == TouchPhase::Began) ++touchesBegan;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) ++touchesEnded;
    }
    if (w.input.backKeyDown()) ++backPresses;
    // A sliced ball is inactive while its Invoke is pending; without the activeSelf test, one
    // hidden below fallOutY would be thrown at once and then again.
    if (ball && ball->gameObject().activeSelf() && ball->position().y < fallOutY) Throw();
    showCounts();
}

void DemoController::showCounts() {
    // The shown values start at -1, so the first call writes the label even when both counts are
    // 0.
    if (!counts || (throws == shownThrows_ && slices == shownSlices_)) return;  // no text built per frame
    shownThrows_ = throws;
    shownSlices_ = slices;
    counts->text = "Throws " + std::to_string(throws) + "   Slices " + std::to_string(slices);
}

void DemoController::OnApplicationFocus(bool focus) {
    ++focusChanges;
    hasFocus = focus;
}

void DemoController::fields(FieldVisitor& in) {
    in.field("throws", throws);
    in.field("slices", slices);
    in.field("gatePasses", gatePasses);
    in.field("touchesBegan", touchesBegan);
    in.field("touchesEnded", touchesEnded);
    in.field("backPresses", backPresses);
    in.field("focusChanges", focusChanges);
    in.field("hasFocus", hasFocus);
    in.field("lastTouch", lastTouch);
    in.link(ball);
    in.link(counts);
}

}  // namespace zest
