// The signals a player must tell apart stay apart for players who see colours differently: each pair
// is looked at as protanopia, deuteranopia (Machado, Oliveira and Fernandes 2009, full severity) and
// greyscale see it, and must differ there by lightness or, for the lives, by shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../game/GameWorld.hpp"
#include "assets/GameArt.hpp"
#include "engine/ui/Text.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using art::GameArt;

namespace {

enum class Vision { Typical, Protanopia, Deuteranopia, Greyscale };
constexpr Vision kVisions[] = {Vision::Typical, Vision::Protanopia, Vision::Deuteranopia, Vision::Greyscale};
const char* name(Vision v) {
    return v == Vision::Typical ? "typical" : v == Vision::Protanopia ? "protanopia" : v == Vision::Deuteranopia ? "deuteranopia" : "greyscale";
}

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

/// Linear RGB of an sRGB colour as a viewer with `v` sees it (greyscale: its luminance in all three).
std::array<float, 3> seen(Color c, Vision v) {
    std::array<float, 3> l{linear(c.r), linear(c.g), linear(c.b)};
    static constexpr float protan[3][3] = {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f},
                                           {-0.003882f, -0.048116f, 1.051998f}};
    static constexpr float deutan[3][3] = {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f},
                                           {-0.011820f, 0.042940f, 0.968881f}};
    if (v == Vision::Protanopia || v == Vision::Deuteranopia) {
        const auto& m = v == Vision::Protanopia ? protan : deutan;
        std::array<float, 3> s{};
        for (int i = 0; i < 3; ++i) s[size_t(i)] = std::clamp(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2], 0.0f, 1.0f);
        l = s;
    }
    if (v == Vision::Greyscale) {
        const float y = 0.2126f * l[0] + 0.7152f * l[1] + 0.0722f * l[2];
        l = {y, y, y};
    }
    return l;
}

float luminance(Color c, Vision v) {
    auto l = seen(c, v);
    return 0.2126f * l[0] + 0.7152f * l[1] + 0.0722f * l[2];
}

/// CIE L*a*b* of a linear RGB colour (D65).
std::array<float, 3> lab(std::array<float, 3> l) {
    const float x = (0.4124f * l[0] + 0.3576f * l[1] + 0.1805f * l[2]) / 0.95047f;
    const float y = 0.2126f * l[0] + 0.7152f * l[1] + 0.0722f * l[2];
    const float z = (0.0193f * l[0] + 0.1192f * l[1] + 0.9505f * l[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

/// How far apart two mean colours look (CIE76 ΔE; about 2 is just noticeable, above 20 plainly other).
float deltaE(std::array<float, 3> a, std::array<float, 3> b) {
    auto p = lab(a), q = lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

/// WCAG contrast ratio of two luminances.
float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

/// Mean seen colour (linear) of a sprite's opaque texels.
std::array<float, 3> spriteColour(const Sprite& s, Vision v) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = s.rect.y; y < s.rect.y + s.rect.h; ++y)
        for (int x = s.rect.x; x < s.rect.x + s.rect.w; ++x) {
            Color c = s.texel(x, y);
            if (c.a < 0.5f) continue;
            auto l = seen(c, v);
            for (int i = 0; i < 3; ++i) sum[size_t(i)] += l[size_t(i)];
            ++n;
        }
    return {float(sum[0] / std::max(n, 1)), float(sum[1] / std::max(n, 1)), float(sum[2] / std::max(n, 1))};
}

/// The share of places opaque in exactly one of two sprites, each stretched over the same square:
/// how far their silhouettes differ (0 for one shape, whatever the colours).
float shapeDifference(const Sprite& a, const Sprite& b) {
    constexpr int n = 64;
    auto opaque = [](const Sprite& s, int i, int j) {
        return s.texel(s.rect.x + (i * s.rect.w) / n, s.rect.y + (j * s.rect.h) / n).a >= 0.5f;
    };
    int either = 0, one = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            bool pa = opaque(a, i, j), pb = opaque(b, i, j);
            either += pa || pb;
            one += pa != pb;
        }
    return either ? float(one) / float(either) : 0;
}

const Sprite& sprite(const std::string& n) { return GameArt::shared().sprite(n); }

}  // namespace

TEST(ColourSignals, ALostLifeDiffersFromOneLeftByShape) {
    // An open cross for a life left, a solid cross on a dark plate for a life lost: a difference of
    // silhouette, so it holds in every vision.
    EXPECT_GT(shapeDifference(sprite("life_x"), sprite("life_x_lost")), 0.5f);
    for (Vision v : kVisions)
        EXPECT_GT(deltaE(spriteColour(sprite("life_x"), v), spriteColour(sprite("life_x_lost"), v)), v == Vision::Greyscale ? 5.0f : 20.0f)
            << name(v);
}

TEST(ColourSignals, TheBombsSilhouetteIsNoFruits) {
    const Sprite& bomb = sprite("bomb");
    for (const auto& fruit : GameArt::shared().book().fruits)
        EXPECT_GT(shapeDifference(bomb, sprite(fruit.whole)), 0.15f) << fruit.whole;
}

TEST(ColourSignals, FreezeAndFrenzyLookApartInEveryVision) {
    const auto& book = GameArt::shared().book();
    struct Pair {
        const char* what;
        std::string a, b;
    } pairs[] = {{"fruits", book.freeze.whole, book.frenzy.whole}, {"banners", "title_freeze", "title_frenzy"}};
    for (const Pair& p : pairs)
        for (Vision v : kVisions)
            EXPECT_GT(deltaE(spriteColour(sprite(p.a), v), spriteColour(sprite(p.b), v)), v == Vision::Greyscale ? 5.0f : 20.0f)
                << p.what << ", " << name(v);
}

TEST(ColourSignals, AMinusTenReadsAgainstItsOutlineAndUnlikeAPlusOne) {
    // The floating score message: "-10" turns red (1, 0, 0), "+1" stays white, over the template's outline.
    zest::testing::GameWorld g;
    GameObject* message = GameManager::instance->UIM->FruitCutScoreIndicator;
    ASSERT_TRUE(message);
    const Text* label = message->GetComponentInChildren<Text>(true);
    ASSERT_TRUE(label && label->outline.enabled);
    const Color red{1, 0, 0, 1}, white{1, 1, 1, 1}, outline = label->outline.color;
    for (Vision v : kVisions) {
        EXPECT_GE(contrast(luminance(red, v), luminance(outline, v)), 3.0f) << name(v);
        EXPECT_GT(deltaE(seen(red, v), seen(white, v)), 20.0f) << name(v);
    }
}
