#pragma once
// The nine places a text or a layout's children can be aligned to within a rectangle.
#include <cstdint>

#include "engine/core/Math.hpp"

namespace zest {

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// The anchor as fractions of a rectangle: x 0 left .. 1 right, y 0 bottom .. 1 top.
constexpr Vec2 anchorFraction(TextAnchor a) {
    int i = int(a);
    return {float(i % 3) * 0.5f, 1.0f - float(i / 3) * 0.5f};
}

}  // namespace zest
