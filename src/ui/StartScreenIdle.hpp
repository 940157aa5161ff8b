#pragma once
// The start screen never stands still: a shine sweeps over the logo now and then, and the start fruit
// sways gently where it hangs. Real time, so it runs the same under any time scale; it only turns the
// start fruit (its place, which play reads, stays) and stops once the fruit is cut. Lives on the
// shine, a child of the logo, so it runs exactly while the start screen shows.
#include "engine/core/Behaviour.hpp"

namespace zest {

class Image;

class StartScreenIdle : public Behaviour {
    ZEST_COMPONENT(StartScreenIdle)
public:
    static constexpr float kShinePeriod = 3.2f;  ///< seconds from one sweep to the next
    static constexpr float kSweepSeconds = 0.9f;
    static constexpr float kSwayDegrees = 9;
    static constexpr float kSwayPeriod = 2.6f;

    Image* shine = nullptr;  ///< the soft light that crosses the logo
    float logoHalfWidth = 30;  ///< in the logo's own units

    void Update() override;

private:
    float clock_ = 0;
};

}  // namespace zest
