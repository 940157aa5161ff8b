#pragma once
// Base of 2D colliders. A collider belongs to the body on its own object or on the nearest ancestor
// that carries a Rigidbody2D, and moves with it; a collider without any body is static.
//
// Contacts are reported between trigger colliders (at least one of the pair a trigger) through
// Behaviour::OnTriggerEnter2D / OnTriggerExit2D; solid contacts are not resolved by this physics.
// Switching a collider off (disabled, object switched off, destroyed) ends its contacts at once;
// both sides hear the exit, the one switched off included.
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class Physics2D;
class Rigidbody2D;

/// A circle in world space.
struct WorldCircle {
    Vec2 center{};
    float radius = 0;
};

class Collider2D : public Component {
public:
    Collider2D() = default;
    Collider2D(const Collider2D& o)
        : Component(o), offset(o.offset), isTrigger(o.isTrigger), category(o.category), collidesWith(o.collidesWith) {}

    Vec2 offset{};  ///< local offset of the shape from the object's origin
    bool isTrigger = false;
    /// Filtering: two colliders can touch only when each one's category is among the other's
    /// `collidesWith` bits. By default every collider meets every other.
    uint32_t category = 1;
    uint32_t collidesWith = ~0u;

    /// The shape in world space now (from the transform, not from the last step).
    virtual WorldCircle worldCircle() const = 0;
    /// The body this collider moves with as of the last step (null: static). Null after the body
    /// has gone.
    Rigidbody2D* attachedRigidbody() const { return body_; }
    /// Finds the owning body now: this object or the nearest ancestor with a Rigidbody2D.
    Rigidbody2D* findRigidbody() const;

protected:
    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool nowActive) override;

private:
    friend class Physics2D;
    Rigidbody2D* body_ = nullptr;
    WorldCircle shape_{};   // at the current step
    Vec2 sweepFrom_{};      // centre at the previous step, or where it was switched on
    bool fresh_ = true;     // no previous centre: nothing to sweep from
    bool inStep_ = false;   // takes part in the current step
    uint32_t contacts_ = 0; // contacts it is in
    bool swept_ = false;    // its shape is a capsule from sweepFrom_ to shape_.center
};

}  // namespace zest
