#pragma once
// The controller of the "Demo" scene, a small scene of the engine's parts that the simulator's own
// tests and benchmarks play: it counts what the player does so a tool can see that input arrived.
#include "engine/Behaviour.hpp"
#include "engine/Math.hpp"

namespace zest {

class DemoController : public Behaviour {
    ZEST_COMPONENT(DemoController)
public:
    // ---- read by tools
    int touchesBegan = 0;
    int touchesEnded = 0;
    int backPresses = 0;
    int focusChanges = 0;
    bool hasFocus = true;
    Vec2 lastTouch{};  ///< world position of the latest touch

    void Update() override;
    void OnApplicationFocus(bool focus) override;
    bool inspect(Inspector& in) const override;
};

}  // namespace zest
