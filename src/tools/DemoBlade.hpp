#pragma once
// The demo's blade: a kinematic trigger that follows the first finger and cuts only while it is down
// (and not when the finger went down on the interface).
#include "engine/core/Behaviour.hpp"

namespace zest {

class CircleCollider2D;
class Rigidbody2D;

class DemoBlade : public Behaviour {
    ZEST_COMPONENT(DemoBlade)
public:
    Rigidbody2D* body = nullptr;
    CircleCollider2D* edge = nullptr;

    void Start() override;
    void Update() override;
    void fields(FieldVisitor& in) override;

private:
    bool onInterface_ = false;
};

}  // namespace zest
