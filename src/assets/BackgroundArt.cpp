// Backgrounds for the play field, designed on a 512 x 288 grid and drawn at any size, stretched
// over the whole picture: at 512 x 288 for the shop's pictures (and the play field's first frames),
// and again at the screen's own size for the play field (see ScreenPicture), a band of rows at a
// time so no float canvas of the whole picture is ever made. Shapes and patterns are worked out in
// design units, so a larger picture shows the same design with finer grain and sharper edges. Each
// ends with a vignette so the fruit and the interface stand out in the middle.
#include <algorithm>
#include <array>
#include <cmath>

#include "assets/ArtParts.hpp"
#include "engine/render/ScreenPicture.hpp"

namespace zest::art::detail {
namespace {

constexpr int W = 512, H = 288;

/// Rows y0 .. y0 + rows - 1 of a picture of width x height pixels showing the W x H design stretched
/// over it. Shapes and shades are given in design units; edges are anti-aliased over one pixel.
class Band {
public:
    Band(int width, int height, int rows)
        : r_(width, rows), sx_(float(W) / float(width)), sy_(float(H) / float(height)), px_(std::max(sx_, sy_)) {}

    void start(int y0, int rows) {
        y0_ = y0, rows_ = std::min(rows, r_.height());
        r_.clear();
        nextHill_ = 0;
    }
    const Raster& raster() const { return r_; }
    int rows() const { return rows_; }
    /// Design units per pixel (the larger of the two directions).
    float pixel() const { return px_; }
    /// The highest design y the band covers.
    float top() const { return float(y0_ + rows_) * sy_; }
    /// The design point at a pixel centre of the band.
    Vec2 design(Vec2 q) const { return {q.x * sx_, (q.y + float(y0_)) * sy_}; }

    template <class Shade>
    void paint(Shade&& shade) {
        r_.paint(pixels(all()), [&](Vec2 q) { return shade(design(q)); });
    }
    template <class Sdf, class Shade>
    void fill(Box box, Sdf&& sdf, Shade&& shade) {
        const float perPixel = 1.0f / px_;
        r_.fill(pixels(box), [&](Vec2 q) { return sdf(design(q)) * perPixel; }, [&](Vec2 q) { return shade(design(q)); });
    }
    template <class Sdf>
    void fill(Box box, Sdf&& sdf, Color c) {
        fill(box, std::forward<Sdf>(sdf), [c](Vec2) { return c; });
    }
    /// Fills everything below a hill line whose height depends on x alone: the line is worked out
    /// once per column of the picture (for its first band), and rows above its top are not visited.
    template <class Height>
    void hill(Height&& height, Color c) {
        if (nextHill_ == hills_.size()) {
            Line& l = hills_.emplace_back();
            l.y.resize(size_t(r_.width()));
            for (int x = 0; x < r_.width(); ++x) {
                l.y[size_t(x)] = height((float(x) + 0.5f) * sx_);
                l.top = std::max(l.top, l.y[size_t(x)]);
            }
        }
        const Line& l = hills_[nextHill_++];
        const float perPixel = 1.0f / px_;
        r_.fill(pixels({0, 0, W, int(std::ceil(l.top)) + 2}),
                [&](Vec2 q) { return (design(q).y - l.y[size_t(q.x)]) * perPixel; }, c);
    }

    static Box all() { return {0, 0, W, H}; }
    /// The design units within `r` of a centre.
    static Box around(Vec2 c, float r) {
        return {int(std::floor(c.x - r - 2)), int(std::floor(c.y - r - 2)), int(std::ceil(c.x + r + 2)), int(std::ceil(c.y + r + 2))};
    }

private:
    struct Line {
        std::vector<float> y;
        float top = 0;
    };
    /// The band's pixels that cover a box of design units (with a pixel to spare on each side).
    Box pixels(Box b) const {
        return r_.clip({int(std::floor(float(b.x0) / sx_)) - 1, int(std::floor(float(b.y0) / sy_)) - y0_ - 1,
                        int(std::ceil(float(b.x1) / sx_)) + 1, std::min(int(std::ceil(float(b.y1) / sy_)) - y0_ + 1, rows_)});
    }

    Raster r_;
    float sx_, sy_, px_;
    int y0_ = 0, rows_ = 0;
    std::vector<Line> hills_;
    size_t nextHill_ = 0;
};

float vignette(Vec2 p, float strength) {
    float dx = (p.x / W - 0.5f) * 1.6f, dy = (p.y / H - 0.5f) * 1.9f;
    return 1.0f - strength * smoothstep(0.35f, 1.25f, dx * dx + dy * dy);
}

/// The spacing of a slow pattern's samples (`Field`), in design units, for a picture whose pixels are
/// `pixel` units wide: the stride of the 512 x 288 pictures there, finer for larger pictures (down
/// to one unit), so patterns keep smooth lines at any size.
int fine(int stride, float pixel) { return std::max(1, int(float(stride) * pixel + 0.5f)); }

/// A background's design: slow patterns worked out once for a size, then drawn a band at a time.
class Design {
public:
    virtual ~Design() = default;
    virtual void draw(Band& b) = 0;
};

class Wood final : public Design {
public:
    explicit Wood(float pixel) : drift_(W + 320, H, fine(4, pixel), [](float x, float y) { return fbm(x * 0.006f, y * 0.05f, 3); }) {}
    void draw(Band& b) override {
        drift_.reach(b.top());
        const float plank = 48;
        b.paint([&](Vec2 p) {
            int row = int(p.y / plank);
            float v = (p.y - float(row) * plank) / plank;
            float tone = hash(row, 3) * 0.18f;
            float shiftX = hash(row, 9) * 300.0f;
            float ring = std::sin((p.y * 0.9f + drift_.at(p.x + shiftX, p.y) * 40.0f) * 0.55f);
            float grain = noise((p.x + shiftX) * 0.02f, p.y * 0.6f);
            Color c = mix(rgb(0xA8703E), rgb(0x7A4A24), 0.35f + ring * 0.25f + grain * 0.25f + tone);
            float gap = smoothstep(0.06f, 0.0f, v) + smoothstep(0.94f, 1.0f, v) * 0.6f;
            c = mix(c, rgb(0x2E1A0C), gap * 0.85f);
            float bevel = smoothstep(0.15f, 0.05f, 1 - v) * 0.12f;
            c = mix(c, rgb(0xE0A870), bevel);
            return shadeBy(c, vignette(p, 0.55f));
        });
    }

private:
    Field drift_;
};

class Slate final : public Design {
public:
    explicit Slate(float pixel) : cloud_(W, H, fine(3, pixel), [](float x, float y) { return fbm(x * 0.02f, y * 0.02f, 4); }) {}
    void draw(Band& b) override {
        cloud_.reach(b.top());
        b.paint([&](Vec2 p) {
            int row = int(p.y / 96.0f);
            float off = (row % 2) ? 64.0f : 0.0f;
            float tx = std::fmod(p.x + off, 128.0f), ty = std::fmod(p.y, 96.0f);
            int tile = int((p.x + off) / 128.0f) + row * 7;
            float n = cloud_.at(p.x, p.y);
            Color c = mix(rgb(0x3C4656), rgb(0x2A3240), n + hash(tile, 5) * 0.25f);
            float streak = noise(p.x * 0.05f + p.y * 0.02f, p.y * 0.01f);
            c = mix(c, rgb(0x56647A), smoothstep(0.65f, 0.8f, streak) * 0.35f);
            float edge = std::min(std::min(tx, 128.0f - tx), std::min(ty, 96.0f - ty));
            c = mix(c, rgb(0x141820), smoothstep(3.0f, 0.5f, edge));
            c = mix(c, rgb(0x6A7890), smoothstep(6.0f, 3.0f, edge) * smoothstep(0.5f, 3.0f, edge) * 0.25f);
            return shadeBy(c, vignette(p, 0.6f));
        });
    }

private:
    Field cloud_;
};

class Bamboo final : public Design {
public:
    explicit Bamboo(float pixel) : haze_(W, H, fine(4, pixel), [](float x, float y) { return fbm(x * 0.01f, y * 0.02f, 3); }) {}
    void draw(Band& b) override {
        haze_.reach(b.top());
        b.paint([&](Vec2 p) {
            Color c = mix(rgb(0x1E4A1C), rgb(0x6AA844), p.y / H);
            float mist = haze_.at(p.x, p.y);
            return mix(c, rgb(0xC8E8A8), mist * 0.25f);
        });
        struct Stalk {
            float x, w, shade, seed;
        };
        const Stalk stalks[] = {{30, 26, 0.55f, 1}, {150, 22, 0.5f, 2}, {300, 28, 0.55f, 3}, {430, 24, 0.5f, 4},
                                {80, 40, 1.0f, 5},  {220, 46, 1.0f, 6}, {370, 42, 1.0f, 7}, {490, 38, 1.0f, 8}};
        for (const Stalk& s : stalks) {
            float tilt = (hash(int(s.seed), 2) - 0.5f) * 0.06f;
            auto cx = [&](float y) { return s.x + y * tilt; };
            // Only the columns the stalk crosses (it leans by at most a few units) are visited.
            const float left = std::min(cx(0), cx(float(H))) - s.w * 0.5f, right = std::max(cx(0), cx(float(H))) + s.w * 0.5f;
            const Box across{int(std::floor(left)) - 2, 0, int(std::ceil(right)) + 2, H};
            b.fill(across, [&](Vec2 p) { return std::fabs(p.x - cx(p.y)) - s.w * 0.5f; }, [&](Vec2 p) {
                float u = (p.x - cx(p.y)) / (s.w * 0.5f);
                float node = std::fmod(p.y + hash(int(s.seed), 4) * 70.0f, 72.0f);
                Color c = mix(rgb(0x8CC84A), rgb(0x3A7A24), smoothstep(-0.6f, 1.0f, u));
                c = mix(c, rgb(0xD8F0A0), smoothstep(-0.3f, -0.6f, u) * 0.4f);
                c = mix(c, rgb(0x2A5A18), smoothstep(4.0f, 0.0f, std::min(node, 72.0f - node)) * 0.8f);
                return shadeBy(c, s.shade);
            });
        }
        b.paint([&](Vec2 p) { return Color{0, 0, 0, 1.0f - vignette(p, 0.6f)}; });
    }

private:
    Field haze_;
};

class Night final : public Design {
public:
    explicit Night(float pixel) : clouds_(W, H, fine(4, pixel), [](float x, float y) { return fbm(x * 0.008f, y * 0.02f, 4); }) {}
    void draw(Band& b) override {
        clouds_.reach(b.top());
        const Vec2 moon{400, 220};
        // A star is a disc of 0.7 units with an edge one pixel wide (at 512 x 288, a point of light).
        const float starEdge = 1.0f / b.pixel();
        b.paint([&](Vec2 p) {
            Color c = mix(rgb(0x2C1E5A), rgb(0x070A22), p.y / H);
            float glow = std::exp(-(p - moon).sqrLength() / 9000.0f);
            c = mix(c, rgb(0x6A6AB0), glow * 0.5f);
            float cloud = smoothstep(0.5f, 0.8f, clouds_.at(p.x, p.y));
            c = mix(c, rgb(0x3A3470), cloud * 0.5f);
            int cx = int(p.x / 6), cy = int(p.y / 6);
            float h = hash(cx, cy + 100);
            if (h > 0.93f) {
                Vec2 sc{float(cx) * 6 + 3 + (hash(cy, cx) - 0.5f) * 3, float(cy) * 6 + 3 + (hash(cx + 5, cy) - 0.5f) * 3};
                float d = (p - sc).length();
                float bright = (h - 0.93f) / 0.07f;
                c = mix(c, rgb(0xFFFFFF), clamp01((0.7f - d) * starEdge + 0.5f) * (0.4f + 0.6f * bright));
            }
            return c;
        });
        b.fill(Band::around(moon, 36), [&](Vec2 p) { return sdf::circle(p, moon, 30); }, [&](Vec2 p) {
            float crater = smoothstep(0.6f, 0.75f, noise(p.x * 0.15f, p.y * 0.15f));
            return mix(rgb(0xFFF8E0), rgb(0xD8D0B8), crater * 0.6f);
        });
        b.hill([](float x) { return 40 + 26 * std::sin(x * 0.012f + 1) + 14 * std::sin(x * 0.031f); }, rgb(0x120E2A));
        b.hill([](float x) { return 18 + 14 * std::sin(x * 0.02f + 3) + 6 * std::sin(x * 0.07f); }, rgb(0x07061A));
        b.paint([&](Vec2 p) { return Color{0, 0, 0, 1.0f - vignette(p, 0.5f)}; });
    }

private:
    Field clouds_;
};

class Sunset final : public Design {
public:
    explicit Sunset(float pixel) : streaks_(W, H, fine(3, pixel), [](float x, float y) { return fbm(x * 0.004f, y * 0.04f, 3); }) {}
    void draw(Band& b) override {
        streaks_.reach(b.top());
        const Vec2 sun{256, 92};
        b.paint([&](Vec2 p) {
            float t = p.y / H;
            Color c = t < 0.45f ? mix(rgb(0xFFB44A), rgb(0xFF6A6A), t / 0.45f) : mix(rgb(0xFF6A6A), rgb(0x4A2A7A), (t - 0.45f) / 0.55f);
            float glow = std::exp(-(p - sun).sqrLength() / 12000.0f);
            c = mix(c, rgb(0xFFF0A0), glow * 0.6f);
            float streak = smoothstep(0.55f, 0.75f, streaks_.at(p.x, p.y));
            return mix(c, rgb(0xFFB0A0), streak * 0.35f * smoothstep(100, 200, p.y));
        });
        b.fill(Band::around(sun, 50), [&](Vec2 p) { return sdf::circle(p, sun, 44); },
               [&](Vec2 p) { return mix(rgb(0xFFE070), rgb(0xFFF8D0), (p.y - 48) / 88.0f); });
        b.hill([](float x) { return 84 + 22 * std::sin(x * 0.01f + 2) + 10 * std::sin(x * 0.035f); }, rgb(0x9A3A6A));
        b.hill([](float x) { return 56 + 18 * std::sin(x * 0.014f) + 8 * std::sin(x * 0.05f + 1); }, rgb(0x5A1E52));
        b.hill([](float x) { return 28 + 12 * std::sin(x * 0.02f + 4) + 5 * std::sin(x * 0.08f); }, rgb(0x2A0E34));
        b.paint([&](Vec2 p) { return Color{0, 0, 0, 1.0f - vignette(p, 0.45f)}; });
    }

private:
    Field streaks_;
};

class Marble final : public Design {
public:
    explicit Marble(float pixel) : swirl_(W, H, fine(4, pixel), [](float x, float y) { return fbm(x * 0.006f, y * 0.008f, 5); }) {}
    void draw(Band& b) override {
        swirl_.reach(b.top());
        b.paint([&](Vec2 p) {
            float n = swirl_.at(p.x, p.y);
            float v = std::fabs(std::sin((p.x * 0.7f + p.y) * 0.012f + n * 9.0f));
            float vein = smoothstep(0.12f, 0.0f, v);
            float fine = smoothstep(0.05f, 0.0f, std::fabs(std::sin((p.x - p.y * 0.4f) * 0.02f + n * 14.0f)));
            Color c = mix(rgb(0xF4EEE6), rgb(0xE2D8CE), n);
            c = mix(c, rgb(0x9A8C9A), vein * 0.55f);
            c = mix(c, rgb(0xB8A8A0), fine * 0.3f);
            return shadeBy(c, vignette(p, 0.4f));
        });
    }

private:
    Field swirl_;
};

struct Entry {
    const char* label;
    const char* sprite;
    std::unique_ptr<Design> (*make)(float pixel);
};
template <class D>
std::unique_ptr<Design> make(float pixel) {
    return std::make_unique<D>(pixel);
}
constexpr Entry kEntries[] = {{"Dojo Wood", "bg_wood", make<Wood>},   {"Slate", "bg_slate", make<Slate>},
                              {"Bamboo", "bg_bamboo", make<Bamboo>}, {"Night Sky", "bg_night", make<Night>},
                              {"Sunset", "bg_sunset", make<Sunset>}, {"Marble", "bg_marble", make<Marble>}};

/// Draws a background at a fixed size into a page, a band of rows at a time.
class Painter final : public ScreenPicture::Painter {
public:
    static constexpr int kBandRows = 8;
    Painter(const Entry& e, int width, int height) : band_(width, height, kBandRows), design_(e.make(band_.pixel())) {}

    void paint(Texture2D& into, int y0, int rows, int at) override {
        uint8_t* texels = reinterpret_cast<uint8_t*>(into.data());
        for (int y = y0; y < y0 + rows; y += kBandRows) {
            band_.start(y, std::min(kBandRows, y0 + rows - y));
            design_->draw(band_);
            band_.raster().copyInto(texels, into.width(), into.height(), 0, at + (y - y0), band_.rows());
        }
    }

private:
    Band band_;
    std::unique_ptr<Design> design_;
};

}  // namespace

void drawBackgrounds(ArtBook& book, bool later) {
    for (const Entry& e : kEntries) {
        auto draw = [&e] {
            Band whole(W, H, H);
            whole.start(0, H);
            e.make(whole.pixel())->draw(whole);
            return std::vector<ArtSprite>{sprite(e.sprite, whole.raster(), float(H) / 10.0f)};
        };
        if (later) {
            leaveForLater(book, {blank(e.sprite, W, H, float(H) / 10.0f)}, draw);
        } else {
            book.sprites.push_back(std::move(draw().front()));
        }
        book.backgrounds.push_back({e.label, e.sprite});
    }
}

}  // namespace zest::art::detail

namespace zest::art {

std::unique_ptr<ScreenPicture::Painter> Art::backgroundPainter(std::string_view sprite, int width, int height) {
    for (const detail::Entry& e : detail::kEntries)
        if (sprite == e.sprite) return std::make_unique<detail::Painter>(e, width, height);
    return nullptr;
}

}  // namespace zest::art
