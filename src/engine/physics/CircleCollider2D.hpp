#pragma once
#include "engine/physics/Collider2D.hpp"

namespace zest {

/// A circle collider; its world radius follows the object's lossy scale (the larger of |x|, |y|).
class CircleCollider2D : public Collider2D {
    ZEST_COMPONENT(CircleCollider2D)
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float r, bool trigger = true) : radius(r) { isTrigger = trigger; }
    CircleCollider2D(const CircleCollider2D& o) : Collider2D(o), radius(o.radius) {}

    float radius = 0.5f;

    WorldCircle worldCircle() const override;
};

}  // namespace zest
