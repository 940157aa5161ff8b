#pragma once
// The blade that follows the finger. Its object is switched on during a game and off after game
// over, when it cannot slice.
#include "engine/Behaviour.hpp"

namespace zest {

class BladeManager : public Behaviour {
    ZEST_COMPONENT(BladeManager)
public:
    bool pressing = false;

    bool inspect(Inspector& in) const override;
};

}  // namespace zest
