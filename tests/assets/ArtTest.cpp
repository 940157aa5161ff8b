// The art made by code: names the scene relies on, juice colours where the fruit reads them,
// pictures that are really drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "assets/Art.hpp"
#include "assets/ArtAtlas.hpp"
#include "engine/render/SpriteAtlas.hpp"

using namespace zest;
using namespace zest::art;

namespace {

const ArtBook& book() {
    static const ArtBook b = Art::generate();
    return b;
}

/// Share of the rect's texels that are mostly opaque.
float coverage(const ArtSprite& s) {
    int covered = 0, total = 0;
    for (int y = int(s.rect.y); y < int(s.rect.y + s.rect.h); ++y)
        for (int x = int(s.rect.x); x < int(s.rect.x + s.rect.w); ++x, ++total)
            if (s.image.at(x, y)[3] > 128) ++covered;
    return total ? float(covered) / float(total) : 0.0f;
}

/// The most opaque texel within `band` texels of the rect's edges, 0..255.
int edgeAlpha(const ArtSprite& s, int band) {
    int most = 0;
    const int x0 = int(s.rect.x), y0 = int(s.rect.y), w = int(s.rect.w), h = int(s.rect.h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < band || y < band || x >= w - band || y >= h - band)
                most = std::max(most, int(s.image.at(x0 + x, y0 + y)[3]));
    return most;
}

int distinctColours(const ArtSprite& s) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < s.image.pixels.size(); i += 4)
        if (s.image.pixels[i + 3] > 200)
            seen.insert(uint32_t(s.image.pixels[i] >> 3) << 10 | uint32_t(s.image.pixels[i + 1] >> 3) << 5 |
                        uint32_t(s.image.pixels[i + 2] >> 3));
    return int(seen.size());
}

std::vector<FruitArt> allFruits() {
    std::vector<FruitArt> all = book().fruits;
    all.push_back(book().freeze);
    all.push_back(book().frenzy);
    all.push_back(book().start);
    all.insert(all.end(), book().modes.begin(), book().modes.end());
    return all;
}

}  // namespace

TEST(Art, EveryFruitImageHoldsItsJuiceColourAtTexel55OutsideItsRect) {
    ASSERT_GE(book().fruits.size(), 8u);
    for (const FruitArt& f : allFruits()) {
        for (const std::string& name : {f.whole, f.halfLeft, f.halfRight}) {
            const ArtSprite* s = book().find(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_FALSE(s->rect.contains({5.5f, 5.5f})) << name;
            Color c = s->image.texel(5, 5);
            EXPECT_NEAR(c.r, f.juice.r, 1.0f / 255) << name;
            EXPECT_NEAR(c.g, f.juice.g, 1.0f / 255) << name;
            EXPECT_NEAR(c.b, f.juice.b, 1.0f / 255) << name;
            EXPECT_EQ(c.a, 1.0f) << name;
        }
    }
}

TEST(Art, FruitsAndHalvesAreDrawnAndDifferFromEachOther) {
    std::set<std::string> kinds;
    std::set<uint32_t> juices;
    for (const FruitArt& f : allFruits()) {
        EXPECT_TRUE(kinds.insert(f.kind).second) << f.kind;
        juices.insert(uint32_t(f.juice.r * 255) << 16 | uint32_t(f.juice.g * 255) << 8 | uint32_t(f.juice.b * 255));
        const ArtSprite& whole = *book().find(f.whole);
        const ArtSprite& half = *book().find(f.halfLeft);
        EXPECT_GT(coverage(whole), 0.2f) << f.whole;
        EXPECT_GT(coverage(half), 0.15f) << f.halfLeft;
        EXPECT_LT(coverage(half), coverage(whole) + 0.05f) << f.halfLeft;
        EXPECT_GT(distinctColours(whole), 60) << f.whole;  // shaded, not flat
        EXPECT_NE(whole.image.pixels, half.image.pixels) << f.kind;
    }
    EXPECT_GE(juices.size(), allFruits().size() - 1);  // two fruits may share a juice, not more
}

TEST(Art, TheSecondHalfIsTheMirrorOfTheFirst) {
    const FruitArt& f = book().fruits.front();
    const ArtSprite& l = *book().find(f.halfLeft);
    const ArtSprite& r = *book().find(f.halfRight);
    int x0 = int(l.rect.x), w = int(l.rect.w);
    for (int y = int(l.rect.y); y < int(l.rect.y + l.rect.h); y += 7)
        for (int x = 0; x < w; x += 5)
            EXPECT_EQ(l.image.at(x0 + x, y)[3], r.image.at(x0 + w - 1 - x, y)[3]);
}

TEST(Art, TheNamesTheSceneUsesExist) {
    const char* names[] = {
        "bomb", "bomb_spark", "coin", "coin_bag", "stain_0", "stain_1", "stain_2", "splash_dir", "particle_soft",
        "particle_drop", "particle_spark", "particle_flake", "particle_flame", "particle_smoke", "particle_coin",
        "glow", "flash", "burst", "shockwave", "mode_ring", "trail", "panel", "panel_dark", "panel_white", "white",
        "button", "button_green", "button_orange", "button_blue", "button_red", "button_round", "button_round_green",
        "item_frame", "item_selected", "item_locked", "icon_pause", "icon_play", "icon_home", "icon_retry",
        "icon_shop", "icon_sound_on", "icon_sound_off", "icon_leaderboard", "icon_close", "icon_lock",
        "icon_check", "icon_star", "icon_settings", "icon_back", "icon_exit", "icon_blade", "icon_image",
        "life_x", "life_x_lost"};
    for (const char* n : names) {
        const ArtSprite* s = book().find(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_GT(coverage(*s) + 0.001f, 0.001f) << n;
    }
    std::set<std::string> unique;
    for (const ArtSprite& s : book().sprites) EXPECT_TRUE(unique.insert(s.name).second) << s.name;
}

TEST(Art, StainsAndSplashesAreWhiteSoTheJuiceTintsThem) {
    for (const char* n : {"stain_0", "stain_1", "stain_2", "splash_dir"}) {
        const ArtSprite& s = *book().find(n);
        EXPECT_GT(coverage(s), 0.1f) << n;
        for (size_t i = 0; i < s.image.pixels.size(); i += 4)
            if (s.image.pixels[i + 3] > 0) {
                ASSERT_GE(s.image.pixels[i], 250) << n;
                ASSERT_EQ(s.image.pixels[i], s.image.pixels[i + 2]) << n;
            }
    }
}

TEST(Art, BackgroundsAndBladesForTheShops) {
    ASSERT_GE(book().backgrounds.size(), 6u);
    for (const BackgroundArt& b : book().backgrounds) {
        const ArtSprite& s = *book().find(b.sprite);
        EXPECT_EQ(coverage(s), 1.0f) << b.sprite;  // opaque everywhere
        EXPECT_GT(distinctColours(s), 30) << b.sprite;  // textured, not a flat fill
        EXPECT_NEAR(s.rect.w / s.rect.h, 16.0f / 9.0f, 0.01f) << b.sprite;
    }
    ASSERT_GE(book().blades.size(), 6u);
    for (const BladeArt& b : book().blades) {
        EXPECT_NE(b.head, b.tail) << b.name;
        ASSERT_NE(book().find(b.icon), nullptr) << b.icon;
        EXPECT_GT(coverage(*book().find(b.icon)), 0.05f) << b.icon;
        // The swoosh and its glow fade out inside the picture: no edge of it cuts them off.
        EXPECT_LE(edgeAlpha(*book().find(b.icon), 2), 6) << b.icon;
    }
}

TEST(Art, SlicedSpritesLeaveAMiddleToStretch) {
    int sliced = 0;
    for (const ArtSprite& s : book().sprites) {
        if (s.border[0] + s.border[1] + s.border[2] + s.border[3] == 0) continue;
        ++sliced;
        EXPECT_LT(s.border[0] + s.border[2], s.rect.w) << s.name;
        EXPECT_LT(s.border[1] + s.border[3], s.rect.h) << s.name;
    }
    EXPECT_GE(sliced, 6);
}

TEST(Art, PacksIntoTheAtlasWithReadableSourceTexels) {
    SpriteAtlas atlas;
    ArtAtlas::addTo(atlas, book());
    ASSERT_TRUE(atlas.pack());
    EXPECT_EQ(atlas.pageCount(), 1u);  // one page: the whole scene batches
    const FruitArt& f = book().fruits.front();
    const Sprite* s = atlas.find(f.whole);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->packed());
    Color c = s->texel(5, 5);
    EXPECT_NEAR(c.r, f.juice.r, 1.0f / 255);
    EXPECT_NEAR(c.g, f.juice.g, 1.0f / 255);
    EXPECT_EQ(s->rect.w, Art::kFruitRect);
}
