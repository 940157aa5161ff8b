#pragma once
// The critical-strike area carried by each bomb: a fruit cut while it overlaps the area is a
// critical strike worth 10. It marks fruits (objects named with "Fruit" that carry `Fruit`) as near
// a bomb while they touch it; halves and everything else are ignored. The mark is one bit, not a
// count: leaving either of two overlapping areas clears it.
#include "engine/core/Behaviour.hpp"

namespace zest {

class FruitCriticalStrike : public Behaviour {
    ZEST_COMPONENT(FruitCriticalStrike)
public:
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
};

}  // namespace zest
