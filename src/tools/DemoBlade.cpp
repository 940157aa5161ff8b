#include "tools/DemoBlade.hpp"

#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/UISystem.hpp"

namespace zest {

void DemoBlade::Start() {
    if (edge) edge->setEnabled(false);
}

void DemoBlade::Update() {
    if (!body || !edge) return;
    World& w = world();
    if (w.input.touchCount() == 0) {
        edge->setEnabled(false);
        return;
    }
    const Touch& t = w.input.GetTouch(0);
    Vec2 p = w.camera.ScreenToWorldPoint(t.position);
    switch (t.phase) {
        case TouchPhase::Began:
            // A press on the interface is no cut. Otherwise jump to the finger, then switch the edge
            // on: the cut starts here, not where the last one ended.
            onInterface_ = w.ui().IsPointerOverGameObject(t.fingerId);
            transform().setPosition(p);
            edge->setEnabled(!onInterface_);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (!onInterface_) body->MovePosition(p);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            edge->setEnabled(false);
            break;
    }
}

void DemoBlade::fields(FieldVisitor& in) {
    in.link(body);
    in.link(edge);
}

}  // namespace zest
