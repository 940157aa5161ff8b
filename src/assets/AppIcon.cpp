#include "assets/AppIcon.hpp"

#include <algorithm>
#include <cmath>

#include "assets/GameArt.hpp"

namespace zest::art {

namespace {

/// Bilinear sample of a sprite's drawn rect at (u, v) in 0..1, v up.
Color sample(const Sprite& s, float u, float v) {
    float x = s.rect.x + u * float(s.rect.w) - 0.5f, y = s.rect.y + v * float(s.rect.h) - 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int px, int py) {
        px = std::max(s.rect.x, std::min(s.rect.x + s.rect.w - 1, px));
        py = std::max(s.rect.y, std::min(s.rect.y + s.rect.h - 1, py));
        return s.texel(px, py);
    };
    Color a = Color::lerp(at(x0, y0), at(x0 + 1, y0), fx), b = Color::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return Color::lerp(a, b, fy);
}

/// Draws `s` centred, `fraction` of the icon wide, over `px` (RGBA floats, top row first).
void draw(std::vector<Color>& px, int n, const Sprite& s, float fraction, bool cover) {
    float aspect = float(s.rect.w) / float(s.rect.h);
    float w = fraction * n, h = w / aspect;
    if (cover && h < n) {
        h = float(n);
        w = h * aspect;
    }
    float left = (n - w) / 2, top = (n - h) / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f - left) / w, v = 1 - (y + 0.5f - top) / h;
            if (u < 0 || u > 1 || v < 0 || v > 1) continue;
            Color c = sample(s, u, v);
            Color& d = px[size_t(y) * n + x];
            d = Color{c.r * c.a + d.r * (1 - c.a), c.g * c.a + d.g * (1 - c.a), c.b * c.a + d.b * (1 - c.a),
                      c.a + d.a * (1 - c.a)};
        }
}

}  // namespace

std::vector<uint8_t> appIconPixels(int n, float fruitFraction) {
    const auto& art = GameArt::shared();
    std::vector<Color> px(size_t(n) * n, Color{0, 0, 0, 1});
    draw(px, n, art.sprite("bg_wood"), 1, true);
    draw(px, n, art.sprite("fruit_pomegranate"), fruitFraction, false);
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

}  // namespace zest::art
