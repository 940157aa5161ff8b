// Backgrounds for the play field, 512 x 288 texels, drawn stretched over the whole screen. Each
// ends with a vignette so the fruit and the interface stand out in the middle.
#include <algorithm>
#include <array>
#include <cmath>

#include "assets/ArtParts.hpp"

namespace zest::art::detail {
namespace {

constexpr int W = 512, H = 288;

/// Fills everything below a hill line whose height depends on x alone: the line is worked out once
/// per column, and rows above its top are not visited.
template <class Height>
void hill(Raster& r, Height&& height, Color c) {
    std::array<float, W> line{};
    float top = 0;
    for (int x = 0; x < W; ++x) {
        line[size_t(x)] = height(float(x) + 0.5f);
        top = std::max(top, line[size_t(x)]);
    }
    r.fill({0, 0, W, std::min(H, int(std::ceil(top)) + 2)}, [&](Vec2 p) { return p.y - line[size_t(p.x)]; }, c);
}

float vignette(Vec2 p, float strength) {
    float dx = (p.x / W - 0.5f) * 1.6f, dy = (p.y / H - 0.5f) * 1.9f;
    return 1.0f - strength * smoothstep(0.35f, 1.25f, dx * dx + dy * dy);
}

Raster wood() {
    Raster r(W, H);
    const float plank = 48;
    Field drift(W + 320, H, 4, [](float x, float y) { return fbm(x * 0.006f, y * 0.05f, 3); });
    r.paint(r.all(), [&](Vec2 p) {
        int row = int(p.y / plank);
        float v = (p.y - float(row) * plank) / plank;
        float tone = hash(row, 3) * 0.18f;
        float shiftX = hash(row, 9) * 300.0f;
        float ring = std::sin((p.y * 0.9f + drift.at(p.x + shiftX, p.y) * 40.0f) * 0.55f);
        float grain = noise((p.x + shiftX) * 0.02f, p.y * 0.6f);
        Color c = mix(rgb(0xA8703E), rgb(0x7A4A24), 0.35f + ring * 0.25f + grain * 0.25f + tone);
        float gap = smoothstep(0.06f, 0.0f, v) + smoothstep(0.94f, 1.0f, v) * 0.6f;
        c = mix(c, rgb(0x2E1A0C), gap * 0.85f);
        float bevel = smoothstep(0.15f, 0.05f, 1 - v) * 0.12f;
        c = mix(c, rgb(0xE0A870), bevel);
        return shadeBy(c, vignette(p, 0.55f));
    });
    return r;
}

Raster slate() {
    Raster r(W, H);
    Field cloud(W, H, 3, [](float x, float y) { return fbm(x * 0.02f, y * 0.02f, 4); });
    r.paint(r.all(), [&](Vec2 p) {
        int row = int(p.y / 96.0f);
        float off = (row % 2) ? 64.0f : 0.0f;
        float tx = std::fmod(p.x + off, 128.0f), ty = std::fmod(p.y, 96.0f);
        int tile = int((p.x + off) / 128.0f) + row * 7;
        float n = cloud.at(p.x, p.y);
        Color c = mix(rgb(0x3C4656), rgb(0x2A3240), n + hash(tile, 5) * 0.25f);
        float streak = noise(p.x * 0.05f + p.y * 0.02f, p.y * 0.01f);
        c = mix(c, rgb(0x56647A), smoothstep(0.65f, 0.8f, streak) * 0.35f);
        float edge = std::min(std::min(tx, 128.0f - tx), std::min(ty, 96.0f - ty));
        c = mix(c, rgb(0x141820), smoothstep(3.0f, 0.5f, edge));
        c = mix(c, rgb(0x6A7890), smoothstep(6.0f, 3.0f, edge) * smoothstep(0.5f, 3.0f, edge) * 0.25f);
        return shadeBy(c, vignette(p, 0.6f));
    });
    return r;
}

Raster bamboo() {
    Raster r(W, H);
    Field haze(W, H, 4, [](float x, float y) { return fbm(x * 0.01f, y * 0.02f, 3); });
    r.paint(r.all(), [&](Vec2 p) {
        Color c = mix(rgb(0x1E4A1C), rgb(0x6AA844), p.y / H);
        float mist = haze.at(p.x, p.y);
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
        // Only the columns the stalk crosses (it leans by at most a few pixels) are visited.
        const float left = std::min(cx(0), cx(float(H))) - s.w * 0.5f, right = std::max(cx(0), cx(float(H))) + s.w * 0.5f;
        const Box across{int(std::floor(left)) - 2, 0, int(std::ceil(right)) + 2, H};
        r.fill(across, [&](Vec2 p) { return std::fabs(p.x - cx(p.y)) - s.w * 0.5f; }, [&](Vec2 p) {
            float u = (p.x - cx(p.y)) / (s.w * 0.5f);
            float node = std::fmod(p.y + hash(int(s.seed), 4) * 70.0f, 72.0f);
            Color c = mix(rgb(0x8CC84A), rgb(0x3A7A24), smoothstep(-0.6f, 1.0f, u));
            c = mix(c, rgb(0xD8F0A0), smoothstep(-0.3f, -0.6f, u) * 0.4f);
            c = mix(c, rgb(0x2A5A18), smoothstep(4.0f, 0.0f, std::min(node, 72.0f - node)) * 0.8f);
            return shadeBy(c, s.shade);
        });
    }
    r.paint(r.all(), [&](Vec2 p) { return Color{0, 0, 0, 1.0f - vignette(p, 0.6f)}; });
    return r;
}

Raster night() {
    Raster r(W, H);
    Vec2 moon{400, 220};
    Field clouds(W, H, 4, [](float x, float y) { return fbm(x * 0.008f, y * 0.02f, 4); });
    r.paint(r.all(), [&](Vec2 p) {
        Color c = mix(rgb(0x2C1E5A), rgb(0x070A22), p.y / H);
        float glow = std::exp(-(p - moon).sqrLength() / 9000.0f);
        c = mix(c, rgb(0x6A6AB0), glow * 0.5f);
        float cloud = smoothstep(0.5f, 0.8f, clouds.at(p.x, p.y));
        c = mix(c, rgb(0x3A3470), cloud * 0.5f);
        int cx = int(p.x / 6), cy = int(p.y / 6);
        float h = hash(cx, cy + 100);
        if (h > 0.93f) {
            Vec2 sc{float(cx) * 6 + 3 + (hash(cy, cx) - 0.5f) * 3, float(cy) * 6 + 3 + (hash(cx + 5, cy) - 0.5f) * 3};
            float d = (p - sc).length();
            float b = (h - 0.93f) / 0.07f;
            c = mix(c, rgb(0xFFFFFF), clamp01(1.2f - d) * (0.4f + 0.6f * b));
        }
        return c;
    });
    r.fill(r.around(moon, 36), [&](Vec2 p) { return sdf::circle(p, moon, 30); }, [&](Vec2 p) {
        float crater = smoothstep(0.6f, 0.75f, noise(p.x * 0.15f, p.y * 0.15f));
        return mix(rgb(0xFFF8E0), rgb(0xD8D0B8), crater * 0.6f);
    });
    hill(r, [](float x) { return 40 + 26 * std::sin(x * 0.012f + 1) + 14 * std::sin(x * 0.031f); }, rgb(0x120E2A));
    hill(r, [](float x) { return 18 + 14 * std::sin(x * 0.02f + 3) + 6 * std::sin(x * 0.07f); }, rgb(0x07061A));
    r.paint(r.all(), [&](Vec2 p) { return Color{0, 0, 0, 1.0f - vignette(p, 0.5f)}; });
    return r;
}

Raster sunset() {
    Raster r(W, H);
    Vec2 sun{256, 92};
    Field streaks(W, H, 3, [](float x, float y) { return fbm(x * 0.004f, y * 0.04f, 3); });
    r.paint(r.all(), [&](Vec2 p) {
        float t = p.y / H;
        Color c = t < 0.45f ? mix(rgb(0xFFB44A), rgb(0xFF6A6A), t / 0.45f) : mix(rgb(0xFF6A6A), rgb(0x4A2A7A), (t - 0.45f) / 0.55f);
        float glow = std::exp(-(p - sun).sqrLength() / 12000.0f);
        c = mix(c, rgb(0xFFF0A0), glow * 0.6f);
        float streak = smoothstep(0.55f, 0.75f, streaks.at(p.x, p.y));
        return mix(c, rgb(0xFFB0A0), streak * 0.35f * smoothstep(100, 200, p.y));
    });
    r.fill(r.around(sun, 50), [&](Vec2 p) { return sdf::circle(p, sun, 44); },
           [&](Vec2 p) { return mix(rgb(0xFFE070), rgb(0xFFF8D0), (p.y - 48) / 88.0f); });
    hill(r, [](float x) { return 84 + 22 * std::sin(x * 0.01f + 2) + 10 * std::sin(x * 0.035f); }, rgb(0x9A3A6A));
    hill(r, [](float x) { return 56 + 18 * std::sin(x * 0.014f) + 8 * std::sin(x * 0.05f + 1); }, rgb(0x5A1E52));
    hill(r, [](float x) { return 28 + 12 * std::sin(x * 0.02f + 4) + 5 * std::sin(x * 0.08f); }, rgb(0x2A0E34));
    r.paint(r.all(), [&](Vec2 p) { return Color{0, 0, 0, 1.0f - vignette(p, 0.45f)}; });
    return r;
}

Raster marble() {
    Raster r(W, H);
    Field swirl(W, H, 4, [](float x, float y) { return fbm(x * 0.006f, y * 0.008f, 5); });
    r.paint(r.all(), [&](Vec2 p) {
        float n = swirl.at(p.x, p.y);
        float v = std::fabs(std::sin((p.x * 0.7f + p.y) * 0.012f + n * 9.0f));
        float vein = smoothstep(0.12f, 0.0f, v);
        float fine = smoothstep(0.05f, 0.0f, std::fabs(std::sin((p.x - p.y * 0.4f) * 0.02f + n * 14.0f)));
        Color c = mix(rgb(0xF4EEE6), rgb(0xE2D8CE), n);
        c = mix(c, rgb(0x9A8C9A), vein * 0.55f);
        c = mix(c, rgb(0xB8A8A0), fine * 0.3f);
        return shadeBy(c, vignette(p, 0.4f));
    });
    return r;
}

}  // namespace

void drawBackgrounds(ArtBook& book) {
    struct Entry {
        const char* label;
        const char* sprite;
        Raster (*draw)();
    };
    const Entry entries[] = {{"Dojo Wood", "bg_wood", wood}, {"Slate", "bg_slate", slate},   {"Bamboo", "bg_bamboo", bamboo},
                             {"Night Sky", "bg_night", night}, {"Sunset", "bg_sunset", sunset}, {"Marble", "bg_marble", marble}};
    for (const Entry& e : entries) {
        ArtSprite s = sprite(e.sprite, e.draw(), float(H) / 10.0f);
        book.sprites.push_back(std::move(s));
        book.backgrounds.push_back({e.label, e.sprite});
    }
}

}  // namespace zest::art::detail
