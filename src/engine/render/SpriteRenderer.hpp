#pragma once
// Draws a sprite at its object's transform, tinted by `color`. Simple mode draws the sprite at its
// own size (pixels / pixelsPerUnit); sliced mode stretches it to `size` keeping the sprite's
// nine-slice borders unscaled. `localQuads` gives the geometry in the object's local space with atlas
// UVs, so the GPU side only transforms and batches.
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Sprite.hpp"

namespace zest {

/// One textured quad: corner p0 carries uv0 and the opposite corner p1 carries uv1 (a flipped
/// sprite has p0 to the right of p1, so no culling may be assumed).
struct SpriteQuad {
    Vec2 p0, p1;
    Vec2 uv0, uv1;
};

class SpriteRenderer : public Component {
    ZEST_COMPONENT(SpriteRenderer)
public:
    enum class DrawMode : uint8_t { Simple, Sliced };

    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* s) : sprite(s) {}
    SpriteRenderer(const SpriteRenderer& o) = default;

    const Sprite* sprite = nullptr;  ///< owned by the atlas; null draws nothing
    Color color = Color::white();
    int sortingLayer = 0;
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
    DrawMode drawMode = DrawMode::Simple;
    Vec2 size{1, 1};  ///< sliced mode: drawn size in local units
    BlendMode blend = BlendMode::Alpha;

    /// Active, enabled, with a packed sprite and some alpha.
    bool isVisible() const;
    /// The local size drawn: the sprite's size in simple mode, `size` in sliced mode.
    Vec2 drawSize() const;
    /// Fills up to 9 quads in local space (1 in simple mode or without borders); returns the count.
    int localQuads(SpriteQuad out[9]) const;

protected:
    void onAttach() override;
    void onDetach() override;
};

}  // namespace zest
