/*
 * Tallies touches, back presses and focus changes as they arrive, and hands the totals to an
 * inspector.
 */
#include "scene/DemoController.hpp"

#include "engine/Inspect.hpp"
#include "engine/World.hpp"

namespace zest {

void DemoController::Update() {
    World& w = world();
    for (int i = 0; i < w.input.touchCount(); ++i) {
        const Touch& t = w.input.GetTouch(i);
        // Runs for every touch whatever its phase, so with two fingers down the one at index 1 is
        // kept.
        lastTouch = w.camera.ScreenToWorldPoint(t.position);
        if (t.phase == TouchPhase::Began) ++touchesBegan;
        // A canceled touch counts as ended, so an interrupted one still balances its Began.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) ++touchesEnded;
    }
    if (w.input.backKeyDown()) ++backPresses;
}

void DemoController::OnApplicationFocus(bool focus) {
    ++focusChanges;
    hasFocus = focus;
}

bool DemoController::inspect(Inspector& in) const {
    in.field("touchesBegan", touchesBegan);
    in.field("touchesEnded", touchesEnded);
    in.field("backPresses", backPresses);
    in.field("focusChanges", focusChanges);
    in.field("hasFocus", hasFocus);
    in.field("lastTouch", lastTouch);
    return true;
}

}  // namespace zest
