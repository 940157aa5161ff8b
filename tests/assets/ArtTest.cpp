// The art made by code: names the scene relies on, juice colours where the fruit reads them,
// pictures that are really drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "assets/Art.hpp"
#include "assets/ArtAtlas.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture2D.hpp"

using namespace zest;
using namespace zest::art;

namespace {

// Generated on the first call and kept for the whole process, so the tests share one book and must
// treat it as read-only.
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
    // An empty rect counts as not covered, which also avoids dividing by zero.
    return total ? float(covered) / float(total) : 0.0f;
}

/// The most opaque texel within `band` texels of the rect's edges, 0..255.
int edgeAlpha(const ArtSprite& s, int band) {
    // Starts at 0, so an empty rect or a band of 0 reports fully transparent edges.
    int most = 0;
    const int x0 = int(s.rect.x), y0 = int(s.rect.y), w = int(s.rect.w), h = int(s.rect.h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < band || y < band || x >= w - band || y >= h - band)
                most = std::max(most, int(s.image.at(x0 + x, y0 + y)[3]));
    return most;
}

// Counts colours over the whole image, not just the sprite's rect, and only where alpha is above
// 200. Each channel is cut to its top 5 bits, so near shades merge: 200 and 207 both become 25,
// while 208 becomes 26. Slight noise therefore adds little to the count.
int distinctColours(const ArtSprite& s) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < s.image.pixels.size(); i += 4)
        if (s.image.pixels[i + 3] > 200)
            seen.insert(uint32_t(s.image.pixels[i] >> 3) << 10 | uint32_t(s.image.pixels[i + 1] >> 3) << 5 |
                        uint32_t(s.image.pixels[i + 2] >> 3));
    return int(seen.size());
}

/// A background drawn by its painter at width × height, `rows` rows a call as the game draws it.
Texture2D drawnAt(const std::string& sprite, int width, int height, int rows) {
    Texture2D page(width, height);
    // `sprite` must name a background: for other names the painter is null, and it is used here
    // unchecked.
    auto painter = Art::backgroundPainter(sprite, width, height);
    // The last call is cut to the rows that remain: 230 rows taken 64 at a time are painted as 64,
    // 64, 64 and 38.
    for (int y = 0; y < height; y += rows) painter->paint(page, y, std::min(rows, height - y));
    return page;
}

/// The picture as the GPU shows a small one stretched over width × height pixels (bilinear, texel
/// centres at half-integers, edges clamped).
Texture2D stretched(const ArtSprite& s, int width, int height) {
    Texture2D out(width, height);
    const int w = s.image.width, h = s.image.height;
    // Clamping repeats the border texels, so the four samples below may reach one texel outside
    // the picture.
    auto at = [&](int x, int y, int c) { return float(s.image.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))[c]); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Maps the centre of an output pixel to source texel coordinates. With 4 texels
            // stretched over 8 pixels, x = 0 gives 0.5 * 4 / 8 - 0.5 = -0.25, a little left of the
            // first texel's centre.
            float fx = (float(x) + 0.5f) * float(w) / float(width) - 0.5f, fy = (float(y) + 0.5f) * float(h) / float(height) - 0.5f;
            // floor is needed because a plain cast rounds towards zero: -0.25 must give texel -1
            // with weight 0.75, not texel 0 with weight -0.25.
            int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            float tx = fx - float(ix), ty = fy - float(iy);
            uint8_t px[4];
            for (int c = 0; c < 4; ++c) {
                float a = at(ix, iy, c) + (at(ix + 1, iy, c) - at(ix, iy, c)) * tx;
                float b = at(ix, iy + 1, c) + (at(ix + 1, iy + 1, c) - at(ix, iy + 1, c)) * tx;
                // Adding 0.5 rounds to the nearest value, since the cast alone would cut the
                // fraction off and darken the result.
                px[c] = uint8_t(a + (b - a) * ty + 0.5f);
            }
            out.setRawPixel(x, y, Texture2D::rgba8(px[0], px[1], px[2], px[3]));
        }
    return out;
}

/// Mean difference (0..255, over colour channels) between the small picture and the large one
/// averaged down onto its texels.
float offFromSmall(const ArtSprite& s, const Texture2D& big) {
    double sum = 0;
    const int w = s.image.width, h = s.image.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The block of large pixels that falls on this texel. Computing each end by the same
            // integer division leaves no gaps or overlaps: 10 pixels over 4 texels split into 0-2,
            // 2-5, 5-7 and 7-10, ends excluded. The large picture must be at least as big as the
            // small one each way, or a block is empty and its mean divides by zero.
            const int x0 = x * big.width() / w, x1 = (x + 1) * big.width() / w, y0 = y * big.height() / h, y1 = (y + 1) * big.height() / h;
            for (int c = 0; c < 3; ++c) {
                double mean = 0;
                // Channel c lies in bits 8c to 8c + 7 of a raw pixel, which matches byte c of the
                // small image's texel.
                for (int by = y0; by < y1; ++by)
                    for (int bx = x0; bx < x1; ++bx) mean += (big.rawPixel(bx, by) >> (8 * c)) & 255;
                sum += std::fabs(mean / double((x1 - x0) * (y1 - y0)) - s.image.at(x, y)[c]);
            }
        }
    return float(sum / (double(w) * h * 3));
}

/// How much fine detail a picture shows: the mean of its largest one-in-a-hundred differences
/// between neighbouring texels (over the colour channels), the steepness of its edges and grain.
float detail(const Texture2D& t) {
    std::vector<int> steps;
    steps.reserve(size_t(t.width()) * size_t(t.height()) * 2);
    // Sums the differences of the three colour channels, so one step ranges from 0 to 765; alpha
    // is left out.
    auto channels = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(a >> (8 * c) & 255) - int(b >> (8 * c) & 255));
        return d;
    };
    // Stops one short in both directions, so each texel visited has a right and a lower neighbour.
    // A 960x540 picture gives 959 * 539 * 2 = 1033802 steps.
    for (int y = 0; y + 1 < t.height(); ++y)
        for (int x = 0; x + 1 < t.width(); ++x) {
            steps.push_back(channels(t.rawPixel(x, y), t.rawPixel(x + 1, y)));
            steps.push_back(channels(t.rawPixel(x, y), t.rawPixel(x, y + 1)));
        }
    // For those 1033802 steps the top hundredth is 10338. Fewer than 100 steps would make this 0
    // and the final division meaningless, so the picture must not be tiny.
    const size_t top = steps.size() / 100;
    // Moves the `top` largest steps to the front in no particular order, which is enough for a
    // mean and cheaper than a full sort.
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(top), steps.end(), std::greater<>());
    double sum = 0;
    for (size_t i = 0; i < top; ++i) sum += steps[i];
    return float(sum / double(top));
}

// Returns a new list of the ordinary fruits, the three single ones and the mode fruits, so a check
// over it covers everything that has a whole and two halves.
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
            // (5.5, 5.5) is the centre of texel (5, 5). The marker must lie outside the rect, or
            // it would show as a dot on the drawn fruit.
            EXPECT_FALSE(s->rect.contains({5.5f, 5.5f})) << name;
            Color c = s->image.texel(5, 5);
            // One step of an 8-bit channel is allowed, since the image stores the colour in bytes
            // while `juice` holds floats.
            EXPECT_NEAR(c.r, f.juice.r, 1.0f / 255) << name;
            EXPECT_NEAR(c.g, f.juice.g, 1.0f / 255) << name;
            EXPECT_NEAR(c.b, f.juice.b, 1.0f / 255) << name;
            EXPECT_EQ(c.a, 1.0f) << name;
        }
    }
}

// Checks that kinds are unique and that each whole fruit and its left half are properly filled and
// not the same picture.
TEST(Art, FruitsAndHalvesAreDrawnAndDifferFromEachOther) {
    std::set<std::string> kinds;
    std::set<uint32_t> juices;
    for (const FruitArt& f : allFruits()) {
        EXPECT_TRUE(kinds.insert(f.kind).second) << f.kind;
        // Packs the colour into 24 bits so that equal juices fall together in the set.
        juices.insert(uint32_t(f.juice.r * 255) << 16 | uint32_t(f.juice.g * 255) << 8 | uint32_t(f.juice.b * 255));
        const ArtSprite& whole = *book().find(f.whole);
        const ArtSprite& half = *book().find(f.halfLeft);
        EXPECT_GT(coverage(whole), 0.2f) << f.whole;
        EXPECT_GT(coverage(half), 0.15f) << f.halfLeft;
        // Coverage is a share of each sprite's own rect, so a half may come close to the whole;
        // the 0.05 leaves room for that.
        EXPECT_LT(coverage(half), coverage(whole) + 0.05f) << f.halfLeft;
        EXPECT_GT(distinctColours(whole), 60) << f.whole;  // shaded, not flat
        EXPECT_NE(whole.image.pixels, half.image.pixels) << f.kind;
    }
    // A set one smaller than the list means exactly one repeat, the most that passes.
    EXPECT_GE(juices.size(), allFruits().size() - 1);  // two fruits may share a juice, not more
}

// Compares alpha only, on a grid of every 7th row and 5th column. The left half's rect is used for
// both images, so the two halves must share the same rect: column x0 on the left is matched with
// x0 + w - 1 on the right.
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
        // Asks only that something is drawn, with no least share, so thin marks pass too.
        EXPECT_GT(coverage(*s) + 0.001f, 0.001f) << n;
    }
    std::set<std::string> unique;
    // Sprites are looked up by name, so a second one with the same name would leave it unclear
    // which is meant.
    for (const ArtSprite& s : book().sprites) EXPECT_TRUE(unique.insert(s.name).second) << s.name;
}

TEST(Art, StainsAndSplashesAreWhiteSoTheJuiceTintsThem) {
    for (const char* n : {"stain_0", "stain_1", "stain_2", "splash_dir"}) {
        const ArtSprite& s = *book().find(n);
        EXPECT_GT(coverage(s), 0.1f) << n;
        // Any texel with some alpha counts, faint edges included; fully transparent ones may hold
        // any colour because they are not seen.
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
        // An exact comparison works here: when every texel is covered, the two equal counts divide
        // to exactly 1.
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

TEST(Art, BackgroundsDrawnAtTheScreensSizeAreTheirSmallPicturesSharper) {
    // At 16:9, 4:3 and 21:9 the design is stretched over the whole picture as the small one is.
    const struct { int w, h; } sizes[] = {{960, 540}, {720, 540}, {1260, 540}};
    for (const BackgroundArt& b : book().backgrounds) {
        const ArtSprite& small = *book().find(b.sprite);
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(b.sprite + " at " + std::to_string(w) + "x" + std::to_string(h));
            const Texture2D big = drawnAt(b.sprite, w, h, 8);
            // Averaging the large picture back down removes its extra detail, so what remains is a
            // shift in colour or place; 3 of 255 levels is the limit for the mean.
            EXPECT_LT(offFromSmall(small, big), 3.0f);  // the same picture, colours and places
            // The small picture is stretched to the same size first, because detail() measures
            // steps between neighbouring pixels and these shrink as a picture is enlarged. A soft
            // value of 50 asks for more than 54.
            const float sharp = detail(big), soft = detail(stretched(small, w, h));
            EXPECT_GT(sharp, soft * 1.08f) << "detail " << sharp << " against " << soft << " stretched";
        }
    }
}

// A painter must not depend on where the calls divide the picture, or seams would show between
// strips. 230 rows also end in a short strip for 7 and 64: 6 rows and 38 rows.
TEST(Art, ABackgroundDrawnAFewRowsAtATimeIsTheSameAsDrawnAtOnce) {
    for (const char* sprite : {"bg_night", "bg_bamboo", "bg_sunset"}) {
        const Texture2D once = drawnAt(sprite, 400, 230, 230);
        for (int rows : {1, 7, 64}) EXPECT_EQ(drawnAt(sprite, 400, 230, rows).pixels(), once.pixels()) << sprite << " " << rows;
    }
    // A name that is no background gives no painter rather than an empty one.
    EXPECT_EQ(Art::backgroundPainter("fruit_apple", 100, 100), nullptr);
}

TEST(Art, SlicedSpritesLeaveAMiddleToStretch) {
    int sliced = 0;
    for (const ArtSprite& s : book().sprites) {
        // Sprites without borders are stretched whole and have nothing to check here.
        if (s.border[0] + s.border[1] + s.border[2] + s.border[3] == 0) continue;
        // Counted so that the test cannot pass by skipping every sprite.
        ++sliced;
        // Borders 0 and 2 lie across the width, 1 and 3 across the height. Their sum must stay
        // strictly below the rect's size, since an equal sum would leave no middle.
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
    // Read after packing: texel() must still reach the source image with its own coordinates,
    // because the juice marker at (5, 5) lies outside the rect.
    Color c = s->texel(5, 5);
    EXPECT_NEAR(c.r, f.juice.r, 1.0f / 255);
    EXPECT_NEAR(c.g, f.juice.g, 1.0f / 255);
    EXPECT_EQ(s->rect.w, Art::kFruitRect);
}
