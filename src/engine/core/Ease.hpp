#pragma once
// Easing curves: map a tween's linear progress 0..1 to eased progress. Every curve gives exactly 0
// at 0 and exactly 1 at 1; Back and Elastic overshoot in between.
#include <cstdint>

namespace zest {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

/// Eased progress of `t` (clamped to 0..1) along `ease`.
float evaluateEase(Ease ease, float t);

/// Name of a curve ("OutBack"), for tools and logs.
const char* easeName(Ease ease);

}  // namespace zest
