/*
 * Turns a world into one vertex list, one index list and a run of draw batches, in paint order:
 * canvases with a negative sorting order, world items, the other canvases, then the focus frame.
 * build clears the lists and stores the camera, view size, atlas and fonts that the later steps
 * read, so it has to run before them. Sprites, particles, images and glyphs end as quads in push,
 * while trails and radial fills go through triangles. Both drop what lies outside the visible area
 * when culling is on, and extend the last batch while its state fits.
 */
#include "platform/render/SpriteBatch.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/ScreenPicture.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {
namespace {

// Clamping comes first, so values beyond 0 to 1 saturate instead of wrapping round; 0.5 gives
// 127.5 + 0.5 = 128.
uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// A world transform as an affine map, worked out once per object.
struct WorldMap {
    // Where the origin and the two unit steps land. With origin (5, 0) and ex (2, 0), the point
    // (3, 0) maps to (11, 0).
    Vec2 origin, ex, ey;
    explicit WorldMap(const Transform& t)
        : origin(t.transformPoint({0, 0})), ex(t.transformPoint({1, 0}) - origin), ey(t.transformPoint({0, 1}) - origin) {}
    Vec2 operator()(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
};

/// The share of the screen's width and height an image covers at least to count as a picture over the
/// whole screen.
constexpr float kWholeScreen = 0.9f;

/// A sprite's atlas rectangle as (u0, v0, u1, v1); the white centre of the atlas for none.
Rect uvOf(const Sprite* s) { return s && s->packed() ? s->uv : Rect{}; }

}  // namespace

// Clearing keeps the vectors' capacity for the next frame. The view size and the culling switch
// are left as they were.
void SpriteBatch::begin() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clipped_ = false;
    culled_ = 0;
}

// The batch begins at the present end of the index list, so it has to be opened before its indices
// are appended; the callers then raise indexCount.
void SpriteBatch::startBatch(int page) {
    DrawBatch b;
    b.page = page;
    b.clipped = clipped_;
    b.clip = clip_;
    b.firstIndex = uint32_t(indices_.size());
    batches_.push_back(b);
}

// Only records the state. A batch is opened when something is drawn, so clip changes with no
// drawing between them cost nothing.
void SpriteBatch::setClip(bool clipped, Rect clip) {
    clipped_ = clipped;
    clip_ = clip;
}

bool SpriteBatch::outside(float x0, float y0, float x1, float y1) const {
    // The visible area: the screen, narrowed to the clip rectangle when there is one.
    float vx0 = 0, vy0 = 0, vx1 = view_.x, vy1 = view_.y;
    if (clipped_) {
        vx0 = std::max(vx0, clip_.x);
        vy0 = std::max(vy0, clip_.y);
        vx1 = std::min(vx1, clip_.x + clip_.w);
        vy1 = std::min(vy1, clip_.y + clip_.h);
    }
    // Strict comparisons keep a box that just touches the border: in a view 1920 wide, x0 = 1920
    // stays and 1921 goes.
    return x1 < vx0 || x0 > vx1 || y1 < vy0 || y0 > vy1;
}

void SpriteBatch::push(const Vec2 p[4], const Vec2 uv[4], const Style& s, int page) {
    if (cull_ && viewKnown_) {
        // The bounding box stands in for the quad, so a rotated quad may be kept although its
        // shape misses the view, but a visible one is not dropped.
        const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
        const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
        if (outside(x0, y0, x1, y1)) {
            ++culled_;
            return;
        }
    }
    if (laterPicture_) {  // a picture left for later is to be seen: drawn now, in the place it was packed at
        if (atlas_) atlas_->drawNow(*laterPicture_);
        laterPicture_ = nullptr;
    }
    // Only the last batch may be extended, which preserves paint order. The clip rectangles are
    // compared only while clipping is on, so a leftover clip_ does not split unclipped batches.
    if (batches_.empty() || batches_.back().page != page || batches_.back().clipped != clipped_ ||
        (clipped_ && !(batches_.back().clip == clip_)))
        startBatch(page);
    uint32_t base = uint32_t(vertices_.size());
    BatchVertex v{};
    v.r = byte(s.color.r), v.g = byte(s.color.g), v.b = byte(s.color.b), v.a = byte(s.color.a);
    // The blend mode travels in each vertex, so additive and normal quads can share a batch.
    v.additive = s.additive ? 255 : 0;
    v.source = s.source;
    v.threshold = byte(s.threshold);
    v.softness = byte(s.softness);
    for (int i = 0; i < 4; ++i) {
        v.x = p[i].x, v.y = p[i].y, v.u = uv[i].x, v.v = uv[i].y;
        vertices_.push_back(v);
    }
    // Two triangles along the diagonal from corner 0 to corner 2, so the corners must be given in
    // order around the quad. With base 8 the indices are 8, 9, 10 and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
    batches_.back().indexCount += 6;
}

void SpriteBatch::quad(const Vec2 p[4], const Vec2 uv[4], Color c, int page, bool additive) {
    Style s;
    s.color = c;
    s.additive = additive;
    if (page == ScreenPicture::kPage) {
        // The screen picture's page is sampled beside the atlas page: the quad joins the call.
        s.source = BatchVertex::kScreenPage;
        // Taking over the last batch's page keeps the page test in push from opening a new batch;
        // page 0 serves when there is none yet.
        page = batches_.empty() ? 0 : batches_.back().page;
    }
    push(p, uv, s, page);
}

void SpriteBatch::triangles(const std::vector<BatchVertex>& verts, const std::vector<uint32_t>& tris, int page) {
    if (tris.empty()) return;
    if (cull_ && viewKnown_) {
        // The mesh is kept or dropped as a whole. Callers with indices must also pass vertices,
        // since the first one seeds the bounds.
        float x0 = verts[0].x, x1 = x0, y0 = verts[0].y, y1 = y0;
        for (const BatchVertex& v : verts) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        if (outside(x0, y0, x1, y1)) {
            // Counted in quads of six indices: a full radial fill of 48 triangles has 144 indices
            // and adds 24.
            culled_ += tris.size() / 6;
            return;
        }
    }
    if (batches_.empty() || batches_.back().page != page || batches_.back().clipped != clipped_) startBatch(page);
    uint32_t base = uint32_t(vertices_.size());
    vertices_.insert(vertices_.end(), verts.begin(), verts.end());
    // The incoming indices count from the start of `verts`; base moves them to where those
    // vertices landed.
    for (uint32_t i : tris) indices_.push_back(base + i);
    batches_.back().indexCount += uint32_t(tris.size());
}

void SpriteBatch::build(World& world) {
    begin();
    const RenderRegistry& reg = world.renderables();
    atlas_ = reg.atlas;
    // The lookup by name is repeated only when the atlas version has changed or no white sprite
    // has been found yet.
    if (atlas_ && (atlas_->version() != atlasVersion_ || !white_)) {
        white_ = atlas_->find("white");
        atlasVersion_ = atlas_->version();
    }
    fonts_ = reg.fonts;
    picture_ = reg.screenPicture;
    camera_ = &world.camera;
    view_ = {float(world.screen.width), float(world.screen.height)};
    // Until this is set, push and triangles cull nothing, as there is no view size to test
    // against.
    viewKnown_ = true;

    const std::vector<Graphic*>& graphics = world.ui().drawList();
    size_t g = 0;
    auto canvasOrder = [](const Graphic* gr) {
        Canvas* c = gr->rectTransform().canvas();
        return c ? c->sortingOrder : 0;
    };
    // Stops at the first canvas order that is not negative, so the draw list has to arrive sorted
    // by it. g carries on into the later loop, and no graphic is drawn twice.
    for (; g < graphics.size() && canvasOrder(graphics[g]) < 0; ++g) graphic(*graphics[g]);
    // The last graphic may have left its clip rectangle set, which would otherwise cut the world
    // items.
    setClip(false, {});
    worldItems(world);
    for (; g < graphics.size(); ++g) graphic(*graphics[g]);
    if (Rect f; world.ui().focusRect(f)) focusFrame(f);
}

// The keyboard's selection: a gold frame just outside the widget, over everything.
void SpriteBatch::focusFrame(Rect r) {
    if (!white_ || !white_->packed()) return;
    setClip(false, {});
    // At a view height of 1080, 5.4 rounds to 5: a bar 5 pixels thick, 5 pixels away from the
    // widget, so the rectangle grows by 10 on each side. Small views keep at least 3.
    const float t = std::max(3.0f, std::round(view_.y * 0.005f)), gap = t;
    r = {r.x - gap - t, r.y - gap - t, r.w + 2 * (gap + t), r.h + 2 * (gap + t)};
    const Rect uv = white_->uv;
    // All four corners sample the middle of the white sprite, so its edges and its atlas
    // neighbours cannot tint the bars.
    const Vec2 centre{uv.x + uv.w * 0.5f, uv.y + uv.h * 0.5f};
    const Vec2 q[4] = {centre, centre, centre, centre};
    const Color gold{1, 0.84f, 0.2f, 1};
    auto bar = [&](float x, float y, float w, float h) {
        Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        quad(p, q, gold, white_->atlasPage, false);
    };
    bar(r.x, r.y, r.w, t);
    bar(r.x, r.y + r.h - t, r.w, t);
    // The side bars leave out the thickness of the top and bottom bars, so the corners are not
    // drawn twice.
    bar(r.x, r.y + t, t, r.h - 2 * t);
    bar(r.x + r.w - t, r.y + t, t, r.h - 2 * t);
}

// [SECTION] The world: sprites, particles, trails.

void SpriteBatch::worldItems(World& world) {
    world.renderables().collect(items_);
    const Camera& cam = *camera_;
    const Vec2 jolt = cam.viewOffset;
    // Taking the offset off the world point acts like moving the camera by it: the picture shifts
    // the opposite way, and the camera itself is not changed.
    auto toScreen = [&](Vec2 w) { return cam.WorldToScreenPoint(w - jolt); };
    // localQuads fills this array and returns the count, so it must not produce more than nine.
    SpriteQuad quads[9];
    std::vector<TrailRenderer::Vertex>& strip = strip_;
    for (const RenderRegistry::DrawItem& item : items_) {
        switch (item.kind) {
        case RenderRegistry::Kind::Sprite: {
            const SpriteRenderer& r = *item.sprite;
            // Set before the quads are sent, so that push draws the picture only once a quad
            // survives culling. It is cleared after the loop, or the next item could trigger it.
            laterPicture_ = r.sprite && r.sprite->later ? r.sprite : nullptr;
            WorldMap m(r.gameObject().transform());
            int n = r.localQuads(quads);
            int page = r.sprite->atlasPage;
            for (int i = 0; i < n; ++i) {
                const SpriteQuad& q = quads[i];
                Vec2 p[4] = {toScreen(m({q.p0.x, q.p0.y})), toScreen(m({q.p1.x, q.p0.y})), toScreen(m({q.p1.x, q.p1.y})),
                             toScreen(m({q.p0.x, q.p1.y}))};
                Vec2 uv[4] = {{q.uv0.x, q.uv0.y}, {q.uv1.x, q.uv0.y}, {q.uv1.x, q.uv1.y}, {q.uv0.x, q.uv1.y}};
                quad(p, uv, r.color, page, r.blend == BlendMode::Additive);
            }
            laterPicture_ = nullptr;
            break;
        }
        case RenderRegistry::Kind::Particles: {
            const ParticleSystem& ps = *item.particles;
            const Sprite* s = ps.renderer.sprite ? ps.renderer.sprite : white_;
            Rect uv = uvOf(s);
            // Without a sprite of its own the particle is a plain square: the texture rectangle
            // shrinks to a point, for example (0.5, 0.5, 0.02, 0.02) to (0.51, 0.51, 0, 0).
            if (!ps.renderer.sprite && s) uv = {s->uv.x + s->uv.w * 0.5f, s->uv.y + s->uv.h * 0.5f, 0, 0};
            int page = s && s->packed() ? s->atlasPage : 0;
            bool additive = ps.renderer.blend == BlendMode::Additive;
            Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
            for (const ParticleSystem::Particle& p : ps.particles()) {
                Vec2 c = ps.worldPosition(p);
                float half = p.size * 0.5f;
                // The second half axis is the first turned by a quarter, which saves a rotation.
                // Size 2 without rotation gives (1, 0) and (0, 1), so the corners lie 1 away from
                // the centre on each axis.
                Vec2 ax = rotate({half, 0}, p.rotation), ay{-ax.y, ax.x};
                Vec2 q[4] = {toScreen(c - ax - ay), toScreen(c + ax - ay), toScreen(c + ax + ay), toScreen(c - ax + ay)};
                quad(q, uvs, p.color, page, additive);
            }
            break;
        }
        case RenderRegistry::Kind::Trail: {
            const TrailRenderer& t = *item.trail;
            t.buildStrip(strip);
            if (strip.size() < 4) break;
            const Sprite* s = t.sprite ? t.sprite : white_;
            Rect uv = uvOf(s);
            if (!t.sprite && s) uv = {s->uv.x + s->uv.w * 0.5f, s->uv.y + s->uv.h * 0.5f, 0, 0};
            int page = s && s->packed() ? s->atlasPage : 0;
            scratchVerts_.clear();
            scratchTris_.clear();
            for (const TrailRenderer::Vertex& v : strip) {
                Vec2 sp = toScreen(v.position);
                BatchVertex bv{};
                bv.x = sp.x, bv.y = sp.y;
                // The strip's own coordinates are scaled into the sprite's atlas rectangle; for a
                // plain trail that rectangle has no size, so every vertex samples one point.
                bv.u = uv.x + v.uv.x * uv.w, bv.v = uv.y + v.uv.y * uv.h;
                bv.r = byte(v.color.r), bv.g = byte(v.color.g), bv.b = byte(v.color.b), bv.a = byte(v.color.a);
                bv.additive = t.blend == BlendMode::Additive ? 255 : 0;
                scratchVerts_.push_back(bv);
            }
            // Each vertex after the second closes a triangle with the two before it: 6 vertices
            // give 4. Neighbouring triangles wind in opposite directions, so drawing must not
            // depend on winding.
            for (uint32_t i = 0; i + 2 < strip.size(); ++i) scratchTris_.insert(scratchTris_.end(), {i, i + 1, i + 2});
            triangles(scratchVerts_, scratchTris_, page);
            break;
        }
        }
    }
}

// [SECTION] The interface.

void SpriteBatch::graphic(Graphic& g) {
    if (!g.visible()) return;
    setClip(g.clipped(), g.clipRect());
    if (auto* img = dynamic_cast<Image*>(&g)) {
        image(*img);
        // Cleared here rather than in image, which has several early returns.
        laterPicture_ = nullptr;
    } else if (auto* txt = dynamic_cast<Text*>(&g); txt && fonts_)
        text(*txt, *fonts_);
}

void SpriteBatch::image(const Image& img) {
    Color c = img.drawColor();
    // Leaving before laterPicture_ is set means a fully transparent image does not cause its
    // picture to be drawn.
    if (c.a <= 0.0f) return;
    const RectTransform& rt = img.rectTransform();
    const Affine2& m = rt.screenMatrix();
    Rect r = rt.rect();
    laterPicture_ = img.sprite && img.sprite->later ? img.sprite : nullptr;  // drawn if a quad of it is seen
    // A sprite that is missing or not packed falls back to white, which gives a rectangle in the
    // image's colour.
    const Sprite* s = img.sprite && img.sprite->packed() ? img.sprite : white_;
    if (!s || !s->packed()) return;
    if (s == img.sprite && img.type == Image::Type::Simple && !img.preserveAspect && picture_ && picture_->covers(s)) {
        // A picture over the whole screen is drawn from its stand-in at the screen's resolution.
        const Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
        const float w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
        if (viewKnown_ && w >= view_.x * kWholeScreen && h >= view_.y * kWholeScreen)
            s = &picture_->standIn(*s, int(w + 0.5f), int(h + 0.5f));
    }
    Rect uv = s->uv;
    if (s == white_ && img.sprite != white_) uv = {uv.x + uv.w * 0.5f, uv.y + uv.h * 0.5f, 0, 0};  // a plain rectangle
    const int page = s->atlasPage;
    auto emit = [&](Rect l, Rect t) {
        Vec2 p[4] = {m.apply({l.x, l.y}), m.apply({l.x + l.w, l.y}), m.apply({l.x + l.w, l.y + l.h}),
                     m.apply({l.x, l.y + l.h})};
        Vec2 q[4] = {{t.x, t.y}, {t.x + t.w, t.y}, {t.x + t.w, t.y + t.h}, {t.x, t.y + t.h}};
        quad(p, q, c, page, img.additive);
    };
    switch (img.type) {
    case Image::Type::Simple:
        if (img.preserveAspect && img.sprite && s->rect.h > 0) r = Image::fitAspect(r, float(s->rect.w) / float(s->rect.h));
        emit(r, uv);
        return;
    case Image::Type::Sliced: {
        // Without borders, or with the white fallback, there is nothing to slice and one stretched
        // quad is enough.
        if (s != img.sprite || !s->border.any()) {
            emit(r, uv);
            return;
        }
        // Borders keep their size (100 texels per unit are one canvas unit), shrunk only when the
        // rectangle is smaller than the two borders together.
        float unit = 100.0f / s->pixelsPerUnit;
        float L = s->border.left * unit, R = s->border.right * unit, B = s->border.bottom * unit, T = s->border.top * unit;
        // One factor serves both axes, so corners keep their proportions. Borders of 20 and 20 on
        // a rectangle 30 wide give k = 0.75: each becomes 15 and the middle column vanishes.
        float k = std::min({1.0f, L + R > 0 ? r.w / (L + R) : 1.0f, B + T > 0 ? r.h / (B + T) : 1.0f});
        float xs[4] = {r.x, r.x + L * k, r.x + r.w - R * k, r.x + r.w};
        float ys[4] = {r.y, r.y + B * k, r.y + r.h - T * k, r.y + r.h};
        float rw = float(s->rect.w), rh = float(s->rect.h);
        // The texture cuts ignore k: a left border of 16 on a sprite 64 wide always ends at a
        // quarter of the uv width, and a shrunk border shows its whole art, only smaller.
        float us[4] = {uv.x, uv.x + uv.w * s->border.left / rw, uv.x + uv.w * (1 - s->border.right / rw), uv.x + uv.w};
        float vs[4] = {uv.y, uv.y + uv.h * s->border.bottom / rh, uv.y + uv.h * (1 - s->border.top / rh), uv.y + uv.h};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Cells without area come from a zero border or from a middle squeezed away by k.
                if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
                emit({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
            }
        return;
    }
    case Image::Type::Filled: {
        float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        if (img.fillMethod == Image::FillMethod::Horizontal) {
            // Rectangle and texture are cut alike, so the art is uncovered, not squeezed. A
            // quarter of a width of 200 from the right starts at r.x + 150 and is 50 wide.
            bool fromRight = img.fillOrigin == Image::kOriginEnd;
            Rect l{fromRight ? r.x + r.w * (1 - f) : r.x, r.y, r.w * f, r.h};
            Rect t{fromRight ? uv.x + uv.w * (1 - f) : uv.x, uv.y, uv.w * f, uv.h};
            emit(l, t);
        } else if (img.fillMethod == Image::FillMethod::Vertical) {
            bool fromTop = img.fillOrigin == Image::kOriginEnd;
            Rect l{r.x, fromTop ? r.y + r.h * (1 - f) : r.y, r.w, r.h * f};
            Rect t{uv.x, fromTop ? uv.y + uv.h * (1 - f) : uv.y, uv.w, uv.h * f};
            emit(l, t);
        } else {
            // A fan from the centre, swept from the origin side by f of a turn.
            const float startDeg[4] = {-90, 0, 90, 180};
            // Origins 0 to 3 start at the middle of the bottom, right, top and left edge; other
            // values are clamped to the nearest of them.
            float a0 = startDeg[std::clamp(img.fillOrigin, 0, 3)];
            float sweep = 360.0f * f * (img.fillClockwise ? -1.0f : 1.0f);
            // One step per 7.5 degrees at most: a quarter turn takes 12 steps, a full one 48, and
            // a sliver still gets 2.
            int steps = std::max(2, int(std::ceil(std::fabs(sweep) / 7.5f)));
            Vec2 c0 = r.center();
            float hw = r.w * 0.5f, hh = r.h * 0.5f;
            scratchVerts_.clear();
            scratchTris_.clear();
            auto vertex = [&](Vec2 l) {
                Vec2 p = m.apply(l);
                BatchVertex v{};
                v.x = p.x, v.y = p.y;
                // Texture coordinates follow from the position in the rectangle, so the art stays
                // still while the fan opens; a rectangle without width would divide by zero.
                v.u = uv.x + uv.w * (r.w > 0 ? (l.x - r.x) / r.w : 0);
                v.v = uv.y + uv.h * (r.h > 0 ? (l.y - r.y) / r.h : 0);
                v.r = byte(c.r), v.g = byte(c.g), v.b = byte(c.b), v.a = byte(c.a);
                scratchVerts_.push_back(v);
            };
            vertex(c0);
            for (int i = 0; i <= steps; ++i) {
                float a = (a0 + sweep * float(i) / float(steps)) * kDeg2Rad;
                Vec2 d{std::cos(a), std::sin(a)};
                // The distance along the ray to the nearer edge. With half sizes 100 and 50 at 45
                // degrees, the smaller of 141.4 and 70.7 ends at (50, 50) from the centre. An axis
                // the ray hardly moves along gets a huge distance, so the other decides.
                float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f,
                                   std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
                vertex(c0 + d * t);
                // Vertex 0 is the centre and rim point i sits at index i + 1, so the first
                // triangle needs the second rim point.
                if (i > 0) scratchTris_.insert(scratchTris_.end(), {0u, uint32_t(i), uint32_t(i + 1)});
            }
            triangles(scratchVerts_, scratchTris_, page);
        }
        return;
    }
    }
}

void SpriteBatch::text(const Text& t, const FontLibrary& fonts) {
    if (t.text.empty()) return;
    const Font* f = fonts.find(t.font);
    if (!f) return;
    Color c = t.drawColor();
    if (c.a <= 0.0f) return;
    const RectTransform& rt = t.rectTransform();
    TextLayoutOptions o;
    o.size = float(t.fontSize);
    o.align = anchorFraction(t.alignment);
    o.lineSpacing = t.lineSpacing;
    o.wrap = t.wrap;
    glyphs_.clear();
    const Rect box = rt.rect();
    Vec2 extent = f->layout(t.text, box, o, glyphs_);
    if (const float scale = t.world().ui().textScale; scale > 1) {
        // Larger text, but never out of a rectangle it fitted: the most of `scale` that still fits.
        const Vec2 base = extent;
        o.size *= scale;
        glyphs_.clear();
        extent = f->layout(t.text, box, o, glyphs_);
        float fit = 1;
        // If a box 100 wide held text of 80 and scale 1.5 makes it 120, fit is 100 / 120 and the
        // net growth 1.25. Text that was already 110 wide is measured against 110 instead.
        if (extent.x > box.w && extent.x > 0) fit = std::min(fit, std::max(box.w, base.x) / extent.x);
        if (extent.y > box.h && extent.y > 0) fit = std::min(fit, std::max(box.h, base.y) / extent.y);
        if (fit < 1) {
            // The lower bound of 1 / scale cancels the enlargement at most, so text does not get
            // smaller than its own font size.
            o.size *= std::max(fit, 1 / scale);
            glyphs_.clear();
            f->layout(t.text, box, o, glyphs_);
        }
    }
    if (glyphs_.empty()) return;
    const Affine2& m = rt.screenMatrix();
    const float perTexel = o.size / f->bakeSize;  // canvas units per bake texel
    auto pass = [&](Vec2 offset, Color col, float threshold, float softness) {
        Style st;
        st.color = col;
        st.source = BatchVertex::kDistanceField;
        st.threshold = threshold;
        st.softness = softness;
        for (const PlacedGlyph& g : glyphs_) {
            const Rect& q = g.quad;
            const Rect& uv = g.glyph->sprite->uv;
            Vec2 p[4] = {m.apply({q.x + offset.x, q.y + offset.y}), m.apply({q.x + q.w + offset.x, q.y + offset.y}),
                         m.apply({q.x + q.w + offset.x, q.y + q.h + offset.y}), m.apply({q.x + offset.x, q.y + q.h + offset.y})};
            Vec2 u[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
            // Goes to push directly, because quad cannot pass on the distance field's threshold
            // and softness.
            push(p, u, st, g.glyph->sprite->atlasPage);
        }
    };
    float edge = 0.5f;
    if (t.outline.enabled) {
        float width = std::max(std::fabs(t.outline.distance.x), std::fabs(t.outline.distance.y));
        // A lower threshold moves the edge outwards. A width of 2 at 0.5 units per texel is 4
        // texels; with a spread of 8 that takes 4 / 16 off, leaving 0.25. The floor keeps the
        // threshold above zero.
        edge = std::max(0.04f, 0.5f - (width / perTexel) / (2.0f * f->spread));
    }
    if (t.shadow.enabled) {
        Color sc = t.shadow.color;
        // Multiplied by the text's alpha, so that the shadow fades along with it.
        sc.a *= c.a;
        // Painted first, beneath the rest, and with the outline's threshold, so the shadow is as
        // wide as the outlined glyphs.
        pass(t.shadow.distance, sc, edge, 0.12f);
    }
    if (t.outline.enabled) {
        Color oc = t.outline.color;
        oc.a *= c.a;
        pass({0, 0}, oc, edge, 0);
    }
    // The face comes last because the outline pass also fills the inside of each glyph.
    pass({0, 0}, c, 0.5f, 0);
}

}  // namespace zest
