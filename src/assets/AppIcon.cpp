/*
 * Composes opaque pictures on the CPU from the shared game sprites. Both public functions start
 * from a black canvas of floats, lay the wood over it and then draw the other sprites back to
 * front with `drawAt`, which reads them through `sample`. `bytesOf` turns the finished canvas into
 * bytes. Canvas rows run from the top and sprite rows from the bottom; `drawAt` does the flip.
 */
#include "assets/AppIcon.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "assets/GameArt.hpp"

namespace zest::art {

namespace {

/// Bilinear sample of a sprite's drawn rect at (u, v) in 0..1, v up.
Color sample(const Sprite& s, float u, float v) {
    // Texel centres lie at halves, hence the -0.5: in a rect 4 wide starting at 0, u = 0.5 gives x
    // = 1.5, an even mix of texels 1 and 2.
    float x = s.rect.x + u * float(s.rect.w) - 0.5f, y = s.rect.y + v * float(s.rect.h) - 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    // Clamps to the drawn rect, since at its edges one of the two neighbours lies a texel outside.
    auto at = [&](int px, int py) {
        px = std::max(s.rect.x, std::min(s.rect.x + s.rect.w - 1, px));
        py = std::max(s.rect.y, std::min(s.rect.y + s.rect.h - 1, py));
        return s.texel(px, py);
    };
    Color a = Color::lerp(at(x0, y0), at(x0 + 1, y0), fx), b = Color::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return Color::lerp(a, b, fy);
}

/// Draws `s` `width` pixels wide with its middle at (cx, cy) over `px` (pw × ph RGBA floats, top
/// row first); `cover` grows it to cover the picture's height too.
void drawAt(std::vector<Color>& px, int pw, int ph, const Sprite& s, float width, float cx, float cy, bool cover) {
    float aspect = float(s.rect.w) / float(s.rect.h);
    float w = width, h = w / aspect;
    // A 200 × 100 sprite on a 100 × 100 canvas first comes out 50 high, so it grows to 200 × 100
    // and the loops cut off the overhang.
    if (cover && h < float(ph)) {
        h = float(ph);
        w = h * aspect;
    }
    float left = cx - w / 2, top = cy - h / 2;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            float u = (x + 0.5f - left) / w, v = 1 - (y + 0.5f - top) / h;
            if (u < 0 || u > 1 || v < 0 || v > 1) continue;
            Color c = sample(s, u, v);
            Color& d = px[size_t(y) * pw + x];
            // There is no division by the resulting alpha, so this blend needs an opaque canvas.
            // Both callers start at alpha 1, and the last term keeps it there.
            d = Color{c.r * c.a + d.r * (1 - c.a), c.g * c.a + d.g * (1 - c.a), c.b * c.a + d.b * (1 - c.a),
                      c.a + d.a * (1 - c.a)};
        }
}

std::vector<uint8_t> bytesOf(const std::vector<Color>& px) {
    std::vector<uint8_t> bytes(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        const Color& c = px[i];
        bytes[i * 4 + 0] = uint8_t(std::lround(clamp01(c.r) * 255));
        bytes[i * 4 + 1] = uint8_t(std::lround(clamp01(c.g) * 255));
        bytes[i * 4 + 2] = uint8_t(std::lround(clamp01(c.b) * 255));
        bytes[i * 4 + 3] = 255;
    }
    return bytes;
}

}  // namespace

std::vector<uint8_t> appIconPixels(int n, float fruitFraction) {
    const auto& art = GameArt::shared();
    std::vector<Color> px(size_t(n) * n, Color{0, 0, 0, 1});
    const float mid = float(n) / 2;
    drawAt(px, n, n, art.sprite("bg_wood"), float(n), mid, mid, true);
    drawAt(px, n, n, art.sprite("fruit_pomegranate"), fruitFraction * float(n), mid, mid, false);
    return bytesOf(px);
}

std::vector<uint8_t> promoPixels(int w, int h) {
    const auto& art = GameArt::shared();
    const auto& book = art.book();
    std::vector<Color> px(size_t(w) * h, Color{0, 0, 0, 1});
    const float W = float(w), H = float(h);
    drawAt(px, w, h, art.sprite("bg_wood"), W, W / 2, H / 2, true);
    // Fruits flying up around the title, the way a game's first seconds look.
    const struct { float x, y, size; } places[] = {{0.16f, 0.62f, 0.13f}, {0.32f, 0.3f, 0.1f}, {0.7f, 0.28f, 0.11f},
                                                   {0.85f, 0.6f, 0.13f}, {0.56f, 0.74f, 0.1f}};
    // Steps through every other kind and wraps: with 5 kinds the places take 0, 2, 4, 1 and 3.
    // With no fruits the loop ends before the modulo by zero.
    for (size_t i = 0; i < std::size(places) && i < book.fruits.size(); ++i)
        drawAt(px, w, h, art.sprite(book.fruits[(i * 2) % book.fruits.size()].whole), places[i].size * W,
               places[i].x * W, places[i].y * H, false);
    drawAt(px, w, h, art.sprite("bomb"), 0.09f * W, 0.42f * W, 0.8f * H, false);
    drawAt(px, w, h, art.sprite("logo"), 0.42f * W, W / 2, 0.45f * H, false);
    return bytesOf(px);
}

}  // namespace zest::art
