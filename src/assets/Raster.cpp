/*
 * Composites canvases of premultiplied floats, blurs their alpha into masks, and converts them to
 * straight-alpha bytes; it also computes polygon and star distances and table-based noise. A mask
 * from blurredAlpha has one float per pixel, in the row order that underlay reads back. toImage
 * and both copyInto forms end in one row loop. star passes its vertices to polygon, and fbm layers
 * noise, which reads the same table as hash.
 */
#include "assets/Raster.hpp"

#include <array>
#include <cstdint>

namespace zest::art {

namespace {
inline uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }
}  // namespace

void Image::setTexel(int x, int y, Color c) {
    uint8_t* p = at(x, y);
    p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
}

Raster Raster::mirrored() const {
    Raster out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* s = pixel(w_ - 1 - x, y);
            float* d = out.pixel(x, y);
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
        }
    return out;
}

void Raster::draw(const Raster& src, int dx, int dy, float alpha) {
    for (int y = 0; y < src.h_; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < src.w_; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= w_) continue;
            const float* s = src.pixel(x, y);
            float* d = pixel(tx, ty);
            // Premultiplied source-over: `alpha` scales colour and coverage alike. A source alpha
            // of 0.8 at `alpha` 0.5 adds 0.4 and keeps 0.6 of the destination.
            float k = 1.0f - s[3] * alpha;
            for (int i = 0; i < 4; ++i) d[i] = s[i] * alpha + d[i] * k;
        }
    }
}

std::vector<float> Raster::blurredAlpha(int radius) const {
    std::vector<float> a(size_t(w_) * size_t(h_)), t(a.size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = px_[i * 4 + 3];
    if (radius <= 0) return a;
    auto pass = [&](std::vector<float>& from, std::vector<float>& to, bool horizontal) {
        int n = horizontal ? w_ : h_, lines = horizontal ? h_ : w_;
        float inv = 1.0f / float(2 * radius + 1);
        for (int l = 0; l < lines; ++l) {
            auto idx = [&](int i) {
                i = std::clamp(i, 0, n - 1);
                return horizontal ? size_t(l) * size_t(w_) + size_t(i) : size_t(i) * size_t(w_) + size_t(l);
            };
            float sum = 0;
            // The window sum starts at pixel 0 and then slides, so the cost per pixel doesn't grow
            // with the radius. Pixels outside the canvas count as zero while the divisor stays 2 *
            // radius + 1, so the mask fades at the borders: at radius 1, an opaque row gives 2/3
            // at its end.
            for (int i = -radius; i <= radius; ++i) sum += (i < 0 || i >= n) ? 0.0f : from[idx(i)];
            for (int i = 0; i < n; ++i) {
                to[idx(i)] = sum * inv;
                int out = i - radius, in = i + radius + 1;
                if (out >= 0) sum -= from[idx(out)];
                if (in < n) sum += from[idx(in)];
            }
        }
    };
    // Each round goes from `a` to `t` and back, so the result always ends up in `a`.
    for (int k = 0; k < 3; ++k) {
        pass(a, t, true);
        pass(t, a, false);
    }
    return a;
}

// The mask must hold width × height floats of this canvas, since it is indexed with this canvas's
// own width.
void Raster::underlay(const std::vector<float>& mask, Color c, int dx, int dy) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            int sx = x - dx, sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
            float m = mask[size_t(sy) * size_t(w_) + size_t(sx)] * c.a;
            if (m <= 0) continue;
            float* d = pixel(x, y);
            float k = 1.0f - d[3];  // what shows through the existing pixel
            // `m` already includes c.a, so these sums stay premultiplied. Over an alpha of 0.75, a
            // mask value of 0.4 adds 0.1; opaque pixels don't change.
            d[0] += c.r * m * k, d[1] += c.g * m * k, d[2] += c.b * m * k, d[3] += m * k;
        }
}

void Raster::copyInto(Image& dst, int dx, int dy) const { copyInto(dst.pixels.data(), dst.width, dst.height, dx, dy, h_); }

void Raster::copyInto(uint8_t* texels, int width, int height, int dx, int dy, int rows) const {
    // Premultiplied floats back to straight-alpha bytes; branch-free so the row loop vectorises.
    int x0 = std::max(0, -dx), x1 = std::min(w_, width - dx);
    for (int y = 0; y < std::min(rows, h_); ++y) {
        int ty = y + dy;
        // An empty span has to leave here, before `x0` is used to form pointers.
        if (ty < 0 || ty >= height || x0 >= x1) continue;
        const float* s = pixel(x0, y);
        uint8_t* d = texels + (size_t(ty) * size_t(width) + size_t(x0 + dx)) * 4;
        for (int x = x0; x < x1; ++x, s += 4, d += 4) {
            float a = s[3];
            // Nearly transparent pixels get a zero factor instead of a huge quotient, and are
            // written as four zero bytes over whatever the target held.
            float inv = a > 1e-5f ? 1.0f / a : 0.0f;
            d[0] = toByte(s[0] * inv), d[1] = toByte(s[1] * inv), d[2] = toByte(s[2] * inv), d[3] = toByte(a * (inv > 0.0f ? 1.0f : 0.0f));
        }
    }
}

Image Raster::toImage() const {
    Image img(w_, h_);
    copyInto(img, 0, 0);
    return img;
}

namespace sdf {

// Keeps the smallest squared distance to an edge, so one square root at the end is enough.
float polygon(Vec2 p, const Vec2* v, int n) {
    float d = Vec2::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * std::clamp(Vec2::dot(w, e) / Vec2::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Vec2::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // Flips the sign for each edge that a horizontal ray from `p` crosses; an odd count means
        // inside. Pairing >= with < makes a vertex level with `p` count once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float star(Vec2 p, Vec2 c, float ro, float ri, int n, float turn) {
    // A fill asks for the same star at every pixel of its box: its points are worked out once and
    // kept until a different star is asked for.
    struct Points {
        Vec2 c{};
        float ro = 0, ri = 0, turn = 0;
        int n = 0;
        std::array<Vec2, 64> v{};
    };
    // Each thread has its own cache. Its initial n of 0 can't match a clamped n, so the first call
    // fills it.
    thread_local Points last;
    // At most 32 points, because two vertices per point must fit the 64 slots.
    n = std::clamp(n, 2, 32);
    if (last.n != n || last.c.x != c.x || last.c.y != c.y || last.ro != ro || last.ri != ri || last.turn != turn) {
        last.c = c, last.ro = ro, last.ri = ri, last.turn = turn, last.n = n;
        for (int i = 0; i < 2 * n; ++i) {
            // Starts straight up and steps by half a point: 36 degrees for n = 5, with outer and
            // inner radii alternating.
            float a = (90.0f + turn) * kDeg2Rad + float(i) * kPi / float(n);
            float r = (i % 2 == 0) ? ro : ri;
            last.v[size_t(i)] = {c.x + std::cos(a) * r, c.y + std::sin(a) * r};
        }
    }
    return polygon(p, last.v.data(), 2 * n);
}

}  // namespace sdf

namespace {

struct Lattice {
    std::array<float, 256 * 256> v{};
    Lattice() {
        // The fixed seed gives the same table on every run; it must not be zero, or xorshift would
        // yield only zeros.
        uint32_t s = 0x2545F491u;
        for (float& x : v) {
            s ^= s << 13, s ^= s >> 17, s ^= s << 5;
            x = float(s & 0xFFFFFF) / float(0xFFFFFF);
        }
    }
};

// Filled before main; only read at run time, never during static initialisation.
const Lattice kLattice;

inline int floorToInt(float x) {
    // The cast truncates towards zero, so negative fractions need one less: -0.5 gives 0, then -1,
    // while -2.0 stays -2.
    int i = int(x);
    return i - (x < float(i) ? 1 : 0);
}

}  // namespace

// The masks wrap negative coordinates too (-1 reads column 255), so the pattern repeats every 256
// units.
float hash(int x, int y) { return kLattice.v[size_t((x & 255) | ((y & 255) << 8))]; }

float noise(float x, float y) {
    const auto& v = kLattice.v;
    int ix = floorToInt(x), iy = floorToInt(y);
    float tx = x - float(ix), ty = y - float(iy);
    // Easing flattens the slope at lattice points, so neighbouring cells join without creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return v[size_t((i & 255) | ((j & 255) << 8))]; };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise(x, y) * amp;
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.7f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the range at 0..1: two octaves weigh 0.5 + 0.25 = 0.75.
    // `octaves` must be at least 1, otherwise this is 0/0.
    return sum / norm;
}

}  // namespace zest::art
