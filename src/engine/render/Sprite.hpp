#pragma once
// A sprite: a rectangle of pixels in its own source texture, with a pivot, a pixels-per-unit scale
// and optional nine-slice borders. The source texture stays readable on the CPU (a fruit's juice
// colour is read from a texel outside its drawn rectangle); only the rectangle is copied into a GPU
// atlas page by SpriteAtlas, which fills in `atlasPage` and `uv`.
#include <memory>
#include <string>

#include "engine/core/Math.hpp"
#include "engine/render/Texture2D.hpp"

namespace zest {

/// Nine-slice borders in pixels, measured inwards from each edge of the sprite's rectangle.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

class Sprite {
public:
    std::string name;
    std::shared_ptr<const Texture2D> texture;  ///< the sprite's own source texture, kept for read-back
    PixelRect rect;                            ///< the drawn part of `texture`, from its lower-left corner
    Vec2 pivot{0.5f, 0.5f};                    ///< 0..1 within the rectangle; (0.5, 0.5) is the centre
    float pixelsPerUnit = 100;
    SpriteBorder border;

    // Placement in the packed atlas, filled by SpriteAtlas::pack.
    int atlasPage = -1;  ///< index of the atlas page, -1 until packed
    Rect uv;             ///< normalised rectangle in that page (v = 0 at the bottom)
    /// Packed with blank pixels of its size, its picture is drawn later (SpriteAtlas::drawNow draws
    /// it at once when it is to be shown before then).
    bool later = false;

    bool packed() const { return atlasPage >= 0; }
    /// Size in world units at scale 1.
    Vec2 size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
    /// The local rectangle in world units, with the pivot at the origin.
    Rect bounds() const {
        Vec2 s = size();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
    /// A texel of the source texture, counted from the texture's lower-left corner (not the rect's).
    Color texel(int x, int y) const { return texture ? texture->GetPixel(x, y) : Color::clear(); }
};

}  // namespace zest
