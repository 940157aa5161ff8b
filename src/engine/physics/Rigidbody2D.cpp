/*
 * Keeps a body's motion between fixed steps. Impulses change the velocities at once, while forces,
 * torques and move targets wait in private fields open to Physics2D. Attaching registers the body
 * with the world's physics, detaching removes it, and switching it off clears its motion along
 * with whatever was waiting.
 */
#include "engine/physics/Rigidbody2D.hpp"

#include "engine/physics/Physics2D.hpp"
#include "engine/core/World.hpp"

namespace zest {

// Pending force, torque and move targets are left out, so a copy starts with the source's
// velocities but none of its queued work.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      bodyType(o.bodyType),
      velocity(o.velocity),
      angularVelocity(o.angularVelocity),
      gravityScale(o.gravityScale),
      mass(o.mass),
      simulated(o.simulated),
      freezePositionX(o.freezePositionX),
      freezePositionY(o.freezePositionY),
      freezeRotation(o.freezeRotation) {}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (bodyType != BodyType::Dynamic || mass <= 0) return;
    if (mode == ForceMode2D::Impulse) {
        // The mass test above rules out a division by zero here; an impulse of 6 on mass 2 adds 3.
        velocity += force / mass;
        applyConstraints();
    } else {
        force_ += force;
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (bodyType != BodyType::Dynamic || inertia() <= 0) return;
    if (mode == ForceMode2D::Impulse) {
        // An impulse of 3 on mass 2 is 1.5 rad/s, stored as about 86 °/s.
        angularVelocity += torque / inertia() * kRad2Deg;
        applyConstraints();
    } else {
        torque_ += torque;
    }
}

void Rigidbody2D::MovePosition(Vec2 position) {
    moveTarget_ = position;
    hasMoveTarget_ = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
    rotationTarget_ = degrees;
    hasRotationTarget_ = true;
}

Vec2 Rigidbody2D::position() const { return transform().position(); }
float Rigidbody2D::rotation() const { return transform().rotation(); }

void Rigidbody2D::stop() {
    velocity = {};
    angularVelocity = 0;
    force_ = {};
    torque_ = 0;
    hasMoveTarget_ = hasRotationTarget_ = false;
}

void Rigidbody2D::applyConstraints() {
    if (bodyType != BodyType::Dynamic) return;
    if (freezePositionX) velocity.x = 0;
    if (freezePositionY) velocity.y = 0;
    if (freezeRotation) angularVelocity = 0;
}

void Rigidbody2D::onAttach() { world().physics().addBody(*this); }
void Rigidbody2D::onDetach() { world().physics().removeBody(*this); }

void Rigidbody2D::onActiveChanged(bool nowActive) {
    // Stopped when switched off rather than when switched on: a behaviour's OnEnable on the same
    // object may throw the body before or after this component hears of the change.
    if (!nowActive) stop();
}

}  // namespace zest
