#include "engine/physics/Collider2D.hpp"

#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/World.hpp"

namespace zest {

Rigidbody2D* Collider2D::findRigidbody() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* b = o->GetComponent<Rigidbody2D>()) return b;
    return nullptr;
}

void Collider2D::onAttach() { world().physics().addCollider(*this); }
void Collider2D::onDetach() { world().physics().removeCollider(*this); }

void Collider2D::onActiveChanged(bool nowActive) {
    if (nowActive) {
        // A collider switched on sweeps from here, not from where it was switched off.
        sweepFrom_ = worldCircle().center;
        fresh_ = false;
    } else {
        fresh_ = true;
        world().physics().endContacts(*this);
    }
}

}  // namespace zest
