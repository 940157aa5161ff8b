// Titles drawn as pictures: the logo and the banners, set in the title font with a gradient fill,
// a white inner outline, a dark outer outline and a drop shadow (all from one distance field).
#include <cmath>

#include "assets/ArtParts.hpp"
#include "assets/DistanceField.hpp"
#include "assets/Typesetter.hpp"

namespace zest::art::detail {
namespace {

struct TitleStyle {
    Color top, bottom, outline;
    float inner = 5, outer = 5;
};

/// Bilinear read of a distance field; far outside beyond its edges.
struct FieldReader {
    const std::vector<float>& d;
    int w, h;
    float at(Vec2 p) const {
        float x = p.x - 0.5f, y = p.y - 0.5f;
        if (x < 0 || y < 0 || x > float(w - 1) || y > float(h - 1)) return 1e3f;
        int i = std::min(int(x), w - 2), j = std::min(int(y), h - 2);
        float tx = x - float(i), ty = y - float(j);
        const float* r0 = &d[size_t(j) * size_t(w) + size_t(i)];
        const float* r1 = r0 + w;
        float a = r0[0] + (r0[1] - r0[0]) * tx, b = r1[0] + (r1[1] - r1[0]) * tx;
        return a + (b - a) * ty;
    }
};

Raster title(const TextMask& m, const TitleStyle& s) {
    std::vector<float> d = signedDistance(m.coverage, m.width, m.height);
    FieldReader f{d, m.width, m.height};
    Raster r(m.width, m.height);
    const float edge = s.inner + s.outer;
    const Vec2 drop{0, -std::max(4.0f, s.outer)};
    const float h = float(m.height);
    // One pass: shadow, outer outline, inner outline and the letters composed per texel.
    r.paint(r.all(), [&](Vec2 p) {
        float d = f.at(p);
        float shadow = clamp01(0.5f - (f.at(p - drop) - edge) / 3.0f);
        Color out{0, 0, 0, 0};
        auto over = [&out](Color c, float cov) {
            float a = c.a * cov;
            if (a <= 0.0f) return;
            float na = a + out.a * (1 - a);
            float k = out.a * (1 - a);
            out = {(c.r * a + out.r * k) / na, (c.g * a + out.g * k) / na, (c.b * a + out.b * k) / na, na};
        };
        over({0, 0, 0, 0.35f}, shadow);
        if (d < edge + 1) {
            over(s.outline, clamp01(0.5f - (d - edge)));
            over({1, 1, 1, 1}, clamp01(0.5f - (d - s.inner)));
            float cov = clamp01(0.5f - d);
            if (cov > 0) {
                float t = clamp01((p.y - h * 0.2f) / (h * 0.6f));
                Color c = mix(s.bottom, s.top, t);
                // A gloss band over the upper part of the letters.
                c = mix(c, Color{1, 1, 1, 1}, smoothstep(h * 0.52f, h * 0.58f, p.y) * 0.35f);
                over(c, cov);
            }
        }
        return out;
    });
    return r;
}

}  // namespace

void drawTitles(ArtBook& book, const Typesetter& type, bool later) {
    if (!type.ok()) return;
    auto add = [&](const char* name, const char* text, float px, const TitleStyle& style) {
        int pad = int(style.inner + style.outer) + 8;
        TextMask mask = type.set(type.title(), text, px, pad, 1.0f);
        const int w = mask.width, h = mask.height;
        auto draw = [name = std::string(name), mask = std::move(mask), style] {
            return std::vector<ArtSprite>{sprite(name, title(mask, style))};
        };
        // The start screen shows the logo; the banners come in play.
        if (later && std::string_view(name) != "logo")
            leaveForLater(book, {blank(name, w, h)}, std::move(draw));
        else
            book.sprites.push_back(std::move(draw().front()));
    };
    const TitleStyle citrus{rgb(0xFFF05A), rgb(0xFF7A0A), rgb(0x5A1E00), 7, 6};
    add("logo", "Zest", 150, citrus);
    add("title_freeze", "Freeze!", 84, {rgb(0xF0FFFF), rgb(0x3AA0FF), rgb(0x0A2A6A)});
    add("title_frenzy", "Frenzy!", 84, {rgb(0xFFC83A), rgb(0xD42200), rgb(0x3A0600)});  // darker than freeze, in greyscale too
    add("title_new_best", "New Best!", 72, {rgb(0xFFF6A0), rgb(0xFFB40A), rgb(0x5A3000)});
    add("title_critical", "Critical!", 64, {rgb(0xFFD0FF), rgb(0xFF2ADC), rgb(0x4A0040)});
    add("title_start", "Let's Go!", 84, {rgb(0xE8FFA0), rgb(0x4CC93A), rgb(0x0A3A0A)});
    add("title_continue", "Continue!", 84, {rgb(0xE0F4FF), rgb(0x2A9AF0), rgb(0x0A2A5A)});
    add("title_game_over", "Game Over", 84, {rgb(0xFFD0C0), rgb(0xF0322A), rgb(0x4A0A0A)});
    const char* combos[] = {"Combo x3", "Combo x4", "Combo x5"};
    for (int i = 0; i < 3; ++i)
        add(("combo_" + std::to_string(i + 3)).c_str(), combos[i], 64, {rgb(0xFFF6A0), rgb(0xFF9A1A), rgb(0x5A2000), 4, 4});
}

}  // namespace zest::art::detail
