#pragma once
// The loading screen's component. The screen has no behaviour of its own: the game controller and
// the progress manager switch it on and off through the interface controller.
#include "engine/core/Behaviour.hpp"

namespace zest {

class LoadingScript : public Behaviour {
    ZEST_COMPONENT(LoadingScript)
};

}  // namespace zest
