#pragma once
// The bomb thrower: a new bomb wave starts only while `ActivateBombSpawner` is true.
#include "engine/Behaviour.hpp"

namespace zest {

class BombSpawner : public Behaviour {
    ZEST_COMPONENT(BombSpawner)
public:
    bool ActivateBombSpawner = false;

    bool inspect(Inspector& in) const override;
};

}  // namespace zest
