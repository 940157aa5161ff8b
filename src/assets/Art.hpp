#pragma once
// The game's pictures, drawn by code at start-up (see docs/art.md for every name and its use).
// Each sprite comes with its own small image; the renderer packs the drawn rects into one atlas,
// while the images stay for texel read-back (a fruit's juice colour sits at texel (5, 5), outside
// its drawn rect).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/Image.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/ScreenPicture.hpp"

namespace zest::art {

class Typesetter;

struct ArtSprite {
    std::string name;
    Image image;                   ///< the sprite's own texture
    Rect rect;                     ///< drawn rect inside `image`, in texels from the lower-left corner
    Vec2 pivot{0.5f, 0.5f};        ///< within the rect, 0..1
    float pixelsPerUnit = 100.0f;  ///< texels per world unit when drawn as a world sprite
    /// Nine-slice borders in texels (left, bottom, right, top); all zero for a simple sprite.
    std::array<float, 4> border{};
    bool later = false;  ///< blank, its picture drawn later (LaterArt)
};

/// One fruit: its whole sprite, its two halves (the first flies left, the second is its mirror)
/// and its juice colour (also at texel (5, 5) of each of its images).
struct FruitArt {
    std::string kind;
    Color juice;
    std::string whole, halfLeft, halfRight;
};

/// A blade's look: its trail runs from `head` (at the finger) to `tail`; `icon` is its shop picture.
struct BladeArt {
    std::string name;
    Color head, tail, glow;
    std::string icon;
};

struct BackgroundArt {
    std::string name;   ///< shop label
    std::string sprite;
};

/// Sprites left to be drawn later: they stand in the book blank (of their final size, a fruit's
/// juice texels set), and `draw` makes them as drawing them at once makes them.
struct LaterArt {
    std::vector<std::string> sprites;
    std::function<std::vector<ArtSprite>()> draw;
};

struct ArtBook {
    std::vector<ArtSprite> sprites;
    /// With `Art::generate`'s `later`: the pictures not drawn yet, in the order to draw them.
    std::vector<LaterArt> later;
    std::vector<FruitArt> fruits;    ///< ordinary kinds, in the thrower's order
    FruitArt freeze, frenzy;         ///< special fruits 0 and 1
    FruitArt start;                  ///< the start screen's fruit
    std::array<FruitArt, 3> modes;   ///< classic, arcade, zen
    std::vector<BladeArt> blades;
    std::vector<BackgroundArt> backgrounds;

    /// The sprite of that name, or null.
    const ArtSprite* find(std::string_view name) const;
};

class Art {
public:
    /// Draws every sprite. `type` sets the titles drawn as pictures (logo, banners, combo
    /// badges); without one those sprites are left out. With `later`, the pictures a start screen
    /// does not show (the thrown fruits, the backgrounds) are left blank in `ArtBook::later`.
    static ArtBook generate(const Typesetter* type = nullptr, bool later = false);
    /// The painter of a background (one of `ArtBook::backgrounds`' sprites) at width × height
    /// pixels, the same picture as its sprite at that size; null for another name.
    static std::unique_ptr<ScreenPicture::Painter> backgroundPainter(std::string_view sprite, int width, int height);
    /// Side of a fruit image in texels, and the drawn rect inside it.
    static constexpr int kFruitImage = 140;
    static constexpr int kFruitRectOrigin = 12;
    static constexpr int kFruitRect = 128;
};

}  // namespace zest::art
