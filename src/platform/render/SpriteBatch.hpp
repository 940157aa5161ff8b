#pragma once
// Builds a frame's geometry for the GPU, without touching the GPU: every visible sprite, particle,
// trail and interface graphic (images, nine-slice panels, fills, texts with outline and shadow)
// becomes textured quads or triangles in screen pixels, in draw order, and consecutive ones that
// share a texture page and a clip rectangle share one draw call. Alpha and additive blending share
// calls too: colours are premultiplied and an additive vertex writes zero alpha, so one blend
// function ("one, one minus source alpha") serves both.
//
// Draw order: interface canvases with a negative sorting order (backdrops), then the world's
// renderers by sorting layer and order, then the other canvases (the interface on top).
//
// Culling: a quad (or a trail's or fill's triangles) whose box lies wholly outside the screen, or
// outside its clip rectangle, is left out before it can start a draw call; nothing visible changes.
#include <cstdint>
#include <vector>

#include "engine/render/Font.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/TrailRenderer.hpp"

namespace zest {

class World;
class Sprite;
class SpriteAtlas;
class Graphic;
class Image;
class Text;
class Camera;
class ScreenPicture;

struct BatchVertex {
    float x, y;          ///< screen pixels, origin bottom left
    float u, v;          ///< atlas page coordinates
    uint8_t r, g, b, a;  ///< straight-alpha colour
    /// additive (255) or not; the source (below); the distance threshold and the edge softness of a
    /// text, both 0..255 for 0..1.
    uint8_t additive, source, threshold, softness;

    /// Sources: the draw batch's atlas page, the screen picture's page (ScreenPicture: a stand-in
    /// drawn at the screen's resolution, which does not start a draw call of its own), or
    /// distance-field text on the atlas page.
    static constexpr uint8_t kAtlas = 0, kScreenPage = 128, kDistanceField = 255;
};

struct DrawBatch {
    int page = 0;
    bool clipped = false;
    Rect clip;  ///< screen pixels, when clipped
    uint32_t firstIndex = 0, indexCount = 0;
};

class SpriteBatch {
public:
    /// Rebuilds the frame of `world`, in the pixels of its screen (which the App keeps equal to the
    /// GPU's game area).
    void build(World& world);

    const std::vector<BatchVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    int drawCalls() const { return int(batches_.size()); }
    /// Quads left out of the last frame as wholly off screen (a triangle list counts as its size / 6).
    size_t culled() const { return culled_; }
    /// Leave out what lies off screen (on by default; off shows what culling saves).
    void setCulling(bool on) { cull_ = on; }

    // ---- pieces, public for tests
    void begin();
    /// A quad by its four corners (bottom left, bottom right, top right, top left) and UVs.
    void quad(const Vec2 p[4], const Vec2 uv[4], Color c, int page, bool additive);
    void text(const Text& t, const FontLibrary& fonts);
    /// The frame that shows the keyboard's selected widget (UISystem::focusRect).
    void focusFrame(Rect screenRect);

private:
    struct Style {
        Color color;
        bool additive = false;
        uint8_t source = BatchVertex::kAtlas;
        float threshold = 0.5f, softness = 0;
    };
    void push(const Vec2 p[4], const Vec2 uv[4], const Style& s, int page);
    bool outside(float x0, float y0, float x1, float y1) const;
    void triangles(const std::vector<BatchVertex>& verts, const std::vector<uint32_t>& tris, int page);
    void startBatch(int page);
    void setClip(bool clipped, Rect clip);
    void worldItems(World& world);
    void graphic(Graphic& g);
    void image(const Image& img);

    std::vector<BatchVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
    std::vector<RenderRegistry::DrawItem> items_;
    std::vector<PlacedGlyph> glyphs_;
    std::vector<BatchVertex> scratchVerts_;
    std::vector<uint32_t> scratchTris_;
    std::vector<TrailRenderer::Vertex> strip_;
    const Sprite* white_ = nullptr;
    const SpriteAtlas* atlas_ = nullptr;
    const Sprite* laterPicture_ = nullptr;  ///< the sprite being drawn while it is left for later
    const FontLibrary* fonts_ = nullptr;
    ScreenPicture* picture_ = nullptr;
    uint32_t atlasVersion_ = 0;
    const Camera* camera_ = nullptr;
    bool clipped_ = false;
    Rect clip_{};
    Vec2 view_{};           ///< the screen's size in pixels, once build() has seen a world
    bool viewKnown_ = false;  ///< pieces drawn without a world are never culled
    bool cull_ = true;
    size_t culled_ = 0;
};

}  // namespace zest
