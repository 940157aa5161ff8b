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

bool DemoBall::inspectObject(FieldVisitor& in) const {
    in.field("role", "ball");
    return true;
}

void DemoBall::remap(const CloneMap& map) { remapPointer(controller, map); }

}  // namespace zest
