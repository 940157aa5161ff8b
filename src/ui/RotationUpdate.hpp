#pragma once
// Spins an interface element at an uneven rate: each frame it turns the element's rectangle
// counter-clockwise by a speed drawn afresh between 10 and `RotationSpeed` degrees per second.
// Switching it off stops the spin; the element keeps its angle.
#include "engine/core/Behaviour.hpp"

namespace zest {

class RectTransform;

class RotationUpdate : public Behaviour {
    ZEST_COMPONENT(RotationUpdate)
public:
    /// Upper bound of the turning speed, degrees per second.
    float RotationSpeed = 20;

    void Start() override;
    void Update() override;

private:
    RectTransform* UIRect = nullptr;  ///< the element's own rectangle, taken before its first frame
};

}  // namespace zest
