/*
 * Sorts the ball's trigger contacts by the other object's tag and passes them to the controller,
 * which keeps the counts; other tags are ignored.
 */
#include "tools/DemoBall.hpp"

#include "engine/physics/Collider2D.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "tools/DemoController.hpp"

namespace zest {

void DemoBall::OnTriggerEnter2D(Collider2D& other) {
    if (!controller) return;
    if (other.gameObject().CompareTag("blade"))
        controller->BallSliced();
    else if (other.gameObject().CompareTag("gate"))
        controller->BallPassedGate();
}

void DemoBall::fields(FieldVisitor& in) {
    in.field("role", "ball");
    in.link(controller);
}

}  // namespace zest
