/*
 * Turns an interface element a little each frame, on the rectangle that Start looked up.
 */
#include "ui/RotationUpdate.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/core/World.hpp"

namespace zest {

void RotationUpdate::Start() { UIRect = RectTransform::find(gameObject()); }

void RotationUpdate::Update() {
    if (!UIRect) return;
    World& w = world();
    if (w.renderables().reducedMotion) return;  // nothing spins for ever with reduced motion
    // With the default bound of 20, a 0.02 s frame turns it by 0.2 to 0.4 degrees.
    float speed = w.random.Range(10.0f, RotationSpeed);
    UIRect->transform().rotate(speed * w.time.deltaTime);
}

}  // namespace zest
