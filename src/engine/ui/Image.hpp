#pragma once
// A picture in an interface rectangle: a sprite (none draws a plain rectangle of the colour), drawn
// whole (Simple), nine-sliced by the sprite's borders (Sliced), or in part (Filled, `fillAmount`
// 0..1 of the rectangle along `fillMethod`).
#include <cstdint>

#include "engine/ui/Graphic.hpp"

namespace zest {

class Sprite;

class Image final : public Graphic {
    ZEST_COMPONENT(Image)
public:
    enum class Type : uint8_t { Simple, Sliced, Filled };
    enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };
    /// Where a fill starts: for Horizontal 0 left, 1 right; for Vertical 0 bottom, 1 top; for
    /// Radial360 0 bottom, 1 right, 2 top, 3 left.
    enum FillOrigin : int { kOriginStart = 0, kOriginEnd = 1 };

    const Sprite* sprite = nullptr;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    /// Draw the sprite with its own aspect, as large as fits and centred in the rectangle.
    bool preserveAspect = false;

    /// The part of `r` a picture of aspect `aspect` (width / height) covers when it keeps its aspect.
    static Rect fitAspect(Rect r, float aspect);
};

}  // namespace zest
