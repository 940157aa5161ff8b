#pragma once
// A 2D physics body. The body's position and rotation are its object's world transform: each fixed
// step reads them (so code that sets the transform teleports the body) and writes them back.
//
//   Dynamic    integrates gravity × gravityScale, forces and impulses; constraints lock axes
//   Kinematic  moves by its velocity, or to the target of MovePosition; no gravity, no forces
//   Static     never moves
//
// Rotation is in degrees, angular velocity in degrees per second. Angular impulses use the rule
// Δω = torque / inertia in radians per second (read back in degrees per second) with inertia = mass,
// so a spin impulse of 3 on a body of mass 1 turns it at about 172 °/s.
// A body that is switched off comes to rest, so a pooled object starts at rest when it is reused;
// impulses added while it is off, or in OnEnable, are kept.
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace zest {

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Physics2D;

class Rigidbody2D : public Component {
    ZEST_COMPONENT(Rigidbody2D)
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& o);

    BodyType bodyType = BodyType::Dynamic;
    Vec2 velocity{};
    float angularVelocity = 0;  ///< degrees per second, counter-clockwise
    float gravityScale = 1;
    float mass = 1;
    /// Off: the body neither moves nor touches anything (its contacts end at the next step).
    bool simulated = true;
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezeRotation = false;

    /// Force: accumulated until the next step (dv = F/mass·dt). Impulse: dv = J/mass at once.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Force: accumulated until the next step. Impulse: dω = torque/inertia (radians/s) at once.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    /// Places the body at `position` at the next fixed step (a kinematic body sweeps its colliders
    /// along the way).
    void MovePosition(Vec2 position);
    void MoveRotation(float degrees);

    Vec2 position() const;   ///< world position of the object
    float rotation() const;  ///< world rotation of the object, degrees
    float inertia() const { return mass; }
    bool isKinematic() const { return bodyType == BodyType::Kinematic; }
    /// Position and rotation locked (the game's "frozen" body).
    void freezeAll(bool on) { freezePositionX = freezePositionY = freezeRotation = on; }
    /// Stops all motion: velocities and pending forces.
    void stop();

protected:
    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool nowActive) override;

private:
    friend class Physics2D;
    void applyConstraints();

    Vec2 force_{};
    float torque_ = 0;
    Vec2 moveTarget_{};
    float rotationTarget_ = 0;
    bool hasMoveTarget_ = false;
    bool hasRotationTarget_ = false;
};

}  // namespace zest
