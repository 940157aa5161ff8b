#pragma once
// Moves a showcase object: along a throw (a parabola that starts again every `period` seconds),
// along a figure-eight (the blade), or in place with a flicker of its scale (a burning fuse).
#include "engine/core/Behaviour.hpp"

namespace zest {

class ShowcaseMotion : public Behaviour {
    ZEST_COMPONENT(ShowcaseMotion)
public:
    enum class Kind { Throw, FigureEight, Flicker };
    Kind kind = Kind::Throw;
    Vec2 origin{};
    Vec2 velocity{};
    float gravity = -6.5f;
    float spin = 0;       ///< degrees per second
    float period = 3;     ///< seconds
    float phase = 0;      ///< seconds
    Vec2 extent{6, 2.5f};  ///< figure-eight half size
    float baseScale = 1;

    void Update() override;
};

}  // namespace zest
