/*
 * Turns the ball's trigger overlaps into calls on the controller, chosen by the other object's
 * tag.
 */
#include "scene/DemoBall.hpp"

#include "engine/Collider2D.hpp"
#include "engine/FieldVisitor.hpp"
#include "scene/DemoController.hpp"

namespace zest {

void DemoBall::OnTriggerEnter2D(Collider2D& other) {
    // A ball with no controller ignores overlaps, as does one meeting any other tag.
    if (!controller) return;
    if (other.gameObject().CompareTag("blade"))
        controller->BallSliced();
    else if (other.gameObject().CompareTag("gate"))
        controller->BallPassedGate();
}

bool DemoBall::inspectObject(FieldVisitor& in) const {
    in.field("role", "ball");
    return true;
}

void DemoBall::remap(const CloneMap& map) { remapPointer(controller, map); }

}  // namespace zest
