#pragma once
// The demo's ball: tells the controller when the blade cuts it or it passes the ring.
#include "engine/core/Behaviour.hpp"

namespace zest {

class DemoController;

class DemoBall : public Behaviour {
    ZEST_COMPONENT(DemoBall)
public:
    DemoController* controller = nullptr;

    void OnTriggerEnter2D(Collider2D& other) override;
    Shown shownAs() const override { return Shown::AsObject; }
    void fields(FieldVisitor& in) override;
};

}  // namespace zest
