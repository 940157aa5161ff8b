#pragma once
// A small software rasteriser for art made by code. Shapes are signed distance functions in pixels
// (negative inside), so every edge is anti-aliased by the same one-pixel ramp; a shade function gives
// the colour at each covered pixel, which makes gradients, lighting and patterns plain lambdas.
// Pixels are kept as premultiplied floats while drawing and turned into an RGBA8 Image at the end.
// Coordinates: x to the right, y up, pixel centres at half-integers, (0, 0) the lower-left corner.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "assets/Image.hpp"
#include "engine/core/Math.hpp"

namespace zest::art {

/// Pixel box, half-open: x0 <= x < x1, y0 <= y < y1.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Raster {
public:
    Raster(int width, int height) : w_(width), h_(height), px_(size_t(width) * size_t(height) * 4, 0.0f) {}

    int width() const { return w_; }
    int height() const { return h_; }
    Box all() const { return {0, 0, w_, h_}; }
    /// The pixels within `r` of a centre, clipped to the canvas.
    Box around(Vec2 c, float r) const { return around(c, r, r); }
    Box around(Vec2 c, float rx, float ry) const {
        return clip({int(std::floor(c.x - rx - 2)), int(std::floor(c.y - ry - 2)), int(std::ceil(c.x + rx + 2)),
                     int(std::ceil(c.y + ry + 2))});
    }
    Box clip(Box b) const { return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w_), std::min(b.y1, h_)}; }

    /// Paints `shade(p)` (straight alpha) over every pixel where `sdf(p)` is negative, with an
    /// anti-aliased edge `aa` pixels wide.
    template <class Sdf, class Shade>
    void fill(Box box, Sdf&& sdf, Shade&& shade, float aa = 1.0f) {
        box = clip(box);
        const float inv = 1.0f / aa;
        for (int y = box.y0; y < box.y1; ++y) {
            float* row = &px_[(size_t(y) * size_t(w_)) * 4];
            for (int x = box.x0; x < box.x1; ++x) {
                Vec2 p{x + 0.5f, y + 0.5f};
                float d = sdf(p);
                float cov = 0.5f - d * inv;
                if (cov <= 0.0f) continue;
                if (cov > 1.0f) cov = 1.0f;
                Color c = shade(p);
                blend(row + size_t(x) * 4, c, cov);
            }
        }
    }
    /// Like fill, with an outline of `width` pixels around the shape, in one pass: the shade is
    /// asked only for pixels inside the shape.
    template <class Sdf, class Shade>
    void fillOutlined(Box box, Sdf&& sdf, Shade&& shade, Color outline, float width) {
        box = clip(box);
        for (int y = box.y0; y < box.y1; ++y) {
            float* row = &px_[(size_t(y) * size_t(w_)) * 4];
            for (int x = box.x0; x < box.x1; ++x) {
                Vec2 p{x + 0.5f, y + 0.5f};
                float d = sdf(p);
                float cov = 0.5f - (d - width);
                if (cov <= 0.0f) continue;
                if (cov > 1.0f) cov = 1.0f;
                Color c = d >= 0.5f ? outline : Color::lerp(shade(p), outline, d <= -0.5f ? 0.0f : d + 0.5f);
                blend(row + size_t(x) * 4, c, cov);
            }
        }
    }
    template <class Sdf>
    void fill(Box box, Sdf&& sdf, Color c, float aa = 1.0f) {
        fill(box, std::forward<Sdf>(sdf), [c](Vec2) { return c; }, aa);
    }
    /// Paints `shade(p)` over every pixel of the box (for backgrounds and full-canvas washes).
    template <class Shade>
    void paint(Box box, Shade&& shade) {
        box = clip(box);
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                blend(&px_[(size_t(y) * size_t(w_) + size_t(x)) * 4], shade(Vec2{x + 0.5f, y + 0.5f}), 1.0f);
    }

    /// Premultiplied pixel access, for effects that read what is drawn.
    float* pixel(int x, int y) { return &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4]; }
    const float* pixel(int x, int y) const { return &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4]; }

    /// A copy flipped left to right.
    Raster mirrored() const;
    /// Draws `src` over this canvas with its lower-left corner at (dx, dy).
    void draw(const Raster& src, int dx, int dy, float alpha = 1.0f);
    /// Alpha of each pixel blurred (box blur, three passes approximate a Gaussian), as a mask.
    std::vector<float> blurredAlpha(int radius) const;
    /// Paints `c` wherever `mask` (one float per pixel, 0..1) is set, under what is drawn already.
    void underlay(const std::vector<float>& mask, Color c, int dx = 0, int dy = 0);

    /// Clears every pixel to transparent.
    void clear() { std::fill(px_.begin(), px_.end(), 0.0f); }

    Image toImage() const;
    /// Writes this canvas into `dst` with its lower-left corner at (dx, dy).
    void copyInto(Image& dst, int dx, int dy) const;
    /// Writes the lowest `rows` rows of this canvas into RGBA8 texels (straight alpha, `width` ×
    /// `height`, bottom row first) with its lower-left corner at (dx, dy).
    void copyInto(uint8_t* texels, int width, int height, int dx, int dy, int rows) const;

private:
    static void blend(float* dst, Color c, float cov) {
        float a = c.a * cov;
        float k = 1.0f - a;
        dst[0] = c.r * a + dst[0] * k;
        dst[1] = c.g * a + dst[1] * k;
        dst[2] = c.b * a + dst[2] * k;
        dst[3] = a + dst[3] * k;
    }

    int w_, h_;
    std::vector<float> px_;
};

// [SECTION] Signed distances, in pixels.
namespace sdf {

inline float circle(Vec2 p, Vec2 c, float r) { return (p - c).length() - r; }

/// An ellipse (close approximation, exact on the axes).
inline float ellipse(Vec2 p, Vec2 c, float rx, float ry) {
    Vec2 q = p - c;
    float k0 = std::sqrt((q.x * q.x) / (rx * rx) + (q.y * q.y) / (ry * ry));
    float k1 = std::sqrt((q.x * q.x) / (rx * rx * rx * rx) + (q.y * q.y) / (ry * ry * ry * ry));
    return k1 > 1e-6f ? k0 * (k0 - 1.0f) / k1 : -std::min(rx, ry);
}

/// A rectangle of half size (hx, hy) with corners rounded by r.
inline float roundRect(Vec2 p, Vec2 c, float hx, float hy, float r) {
    float qx = std::fabs(p.x - c.x) - hx + r, qy = std::fabs(p.y - c.y) - hy + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

/// A capsule: the segment a–b widened by r.
inline float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(Vec2::dot(pa, ba) / std::max(Vec2::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return (pa - ba * h).length() - r;
}

/// A segment whose width goes from ra at a to rb at b.
inline float taper(Vec2 p, Vec2 a, Vec2 b, float ra, float rb) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(Vec2::dot(pa, ba) / std::max(Vec2::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return (pa - ba * h).length() - (ra + (rb - ra) * h);
}

/// A convex or concave polygon (vertices in order).
float polygon(Vec2 p, const Vec2* v, int n);

/// A star of n points between radii ro and ri, first point at angle `turn` degrees from up.
float star(Vec2 p, Vec2 c, float ro, float ri, int n, float turn = 0);

inline float unite(float a, float b) { return std::min(a, b); }
inline float intersect(float a, float b) { return std::max(a, b); }
inline float subtract(float a, float b) { return std::max(a, -b); }
/// Union with a rounded seam of size k.
inline float smoothUnite(float a, float b, float k) {
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}
inline float ring(float d, float width) { return std::fabs(d) - width * 0.5f; }

}  // namespace sdf

// [SECTION] Colour and pattern helpers.
inline Color mix(Color a, Color b, float t) { return Color::lerp(a, b, clamp01(t)); }
inline Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color shadeBy(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color rgb(uint32_t hex, float a = 1.0f) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}
inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

/// A slow-changing function sampled every `stride` pixels and read back bilinearly, for patterns
/// (clouds, veins, grain drift) whose per-pixel cost would dominate a large canvas. Rows of samples
/// are worked out as `reach` asks for them, so a canvas drawn a band of rows at a time spreads
/// their cost; `at` reads only rows reached.
class Field {
public:
    template <class F>
    Field(int width, int height, int stride, F&& f)
        : f_(std::forward<F>(f)), stride_(stride), cols_(width / stride + 2), rows_(height / stride + 2),
          v_(size_t(cols_) * size_t(rows_)) {}
    float at(float x, float y) const {
        float fx = std::clamp(x / float(stride_), 0.0f, float(cols_ - 1) - 0.001f);
        float fy = std::clamp(y / float(stride_), 0.0f, float(rows_ - 1) - 0.001f);
        int i = int(fx), j = int(fy);
        float tx = fx - float(i), ty = fy - float(j);
        const float* r0 = &v_[size_t(j) * size_t(cols_) + size_t(i)];
        const float* r1 = r0 + cols_;
        float a = r0[0] + (r0[1] - r0[0]) * tx, b = r1[0] + (r1[1] - r1[0]) * tx;
        return a + (b - a) * ty;
    }

    /// Works out the rows of samples read for every y up to `y`.
    void reach(float y) {
        const int rows = std::min(rows_, std::max(0, int(y / float(stride_))) + 2);
        for (; filled_ < rows; ++filled_)
            for (int i = 0; i < cols_; ++i)
                v_[size_t(filled_) * size_t(cols_) + size_t(i)] = f_(float(i * stride_), float(filled_ * stride_));
    }

private:
    std::function<float(float, float)> f_;
    int stride_, cols_, rows_;
    std::vector<float> v_;
    int filled_ = 0;
};

/// Value noise in 0..1 over a fixed lattice (cheap table look-ups), smooth between lattice points.
float noise(float x, float y);
/// Sum of `octaves` noise layers, each twice as fine and half as strong, in 0..1.
float fbm(float x, float y, int octaves);
/// A hash of two integers in 0..1, for scattering details.
float hash(int x, int y);

}  // namespace zest::art
