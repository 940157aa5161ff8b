// Textures, sprites and the atlas: read-back outside a sprite's rect, packing that keeps cells apart
// and copies pixels exactly, the fallback for unknown names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture2D.hpp"

using namespace zest;

namespace {

/// A texture whose every texel is distinct, so any misplaced copy shows.
std::shared_ptr<Texture2D> numbered(int w, int h, uint8_t seed) {
    auto t = std::make_shared<Texture2D>(w, h);
    // Red and green hold the position and blue the seed, so a wrong texel reveals where it came
    // from and from which texture. The casts wrap at 256, so texels are distinct only while
    // neither side is longer than that.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setRawPixel(x, y, Texture2D::rgba8(uint8_t(x), uint8_t(y), seed, 255));
    return t;
}

}  // namespace

// Reading and writing treat outside positions differently: SetPixel drops them, while GetPixel
// moves them to the nearest edge texel. Reading (7, 7) on this 4 × 3 texture therefore gives texel
// (3, 2). Its alpha of 0.5 is compared with a tolerance of one 8-bit step because that is how
// channels are stored.
TEST(Texture2D, PixelsCountFromTheLowerLeftAndClampAtTheEdges) {
    Texture2D t(4, 3);
    t.SetPixel(0, 0, Color(1, 0, 0, 1));
    t.SetPixel(3, 2, Color(0, 0, 1, 0.5f));
    t.SetPixel(9, 9, Color(0, 1, 0, 1));  // outside: ignored
    EXPECT_EQ(t.data()[0], Texture2D::rgba8(255, 0, 0, 255));  // first stored row is the bottom one
    EXPECT_EQ(t.GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixel(-5, -5), Color(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixel(3, 2).b, 1.0f);
    EXPECT_NEAR(t.GetPixel(7, 7).a, 0.5f, 1.0f / 255);
    EXPECT_EQ(t.GetPixel(1, 1), Color::clear());
}

TEST(Sprite, ReadsATexelOfItsOwnTextureOutsideItsRect) {
    // The juice colour sits at texel (5, 5); the drawn fruit is elsewhere on the same texture.
    auto tex = std::make_shared<Texture2D>(64, 64);
    const Color juice(0.8f, 0.2f, 0.4f, 1);
    tex->SetPixel(5, 5, juice);
    tex->fillRect({16, 16, 40, 40}, Color(0, 1, 0, 1));
    SpriteAtlas atlas;
    Sprite s;
    s.name = "apple";
    s.texture = tex;
    s.rect = {16, 16, 40, 40};
    const Sprite& apple = atlas.add(s);
    atlas.pack();
    // The coordinates count from the corner of the texture, not of the rect, and may lie outside
    // the rect, which starts at (16, 16). Packing must leave the sprite's own texture in place for
    // this to work.
    Color c = apple.texel(5, 5);
    EXPECT_NEAR(c.r, juice.r, 1.0f / 255);
    EXPECT_NEAR(c.g, juice.g, 1.0f / 255);
    EXPECT_NEAR(c.b, juice.b, 1.0f / 255);
    EXPECT_EQ(apple.texture.get(), tex.get());
    // Only the rect went to the page: its size is the rect's, not the texture's.
    EXPECT_NEAR(apple.uv.w * atlas.page(apple.atlasPage).width(), 40, 1e-3);
}

TEST(SpriteAtlas, PacksEveryRectApartInsideItsPageAndCopiesPixelsExactly) {
    struct Case {
        const char* what;
        int count, pageSize, padding, extrude;
    };
    const Case cases[] = {
        {"many on one page", 150, 2048, 2, 1},
        {"several pages", 40, 128, 1, 2},
        {"tight, no padding or extrusion", 60, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteAtlas atlas;
        std::vector<const Sprite*> sprites;
        for (int i = 0; i < c.count; ++i) {
            // The multipliers spread the sizes over 8 to 64 wide and 8 to 52 high without random
            // draws, so a failure repeats. Sprite 1, for example, is 45 × 16. Even the widest,
            // with 2 texels of extrusion on both sides, needs 68 and fits a page of 128.
            int w = 8 + (i * 37) % 57, h = 8 + (i * 53) % 45;
            auto tex = numbered(w + 6, h + 4, uint8_t(i));
            Sprite s;
            s.name = "s" + std::to_string(i);
            s.texture = tex;
            s.rect = {3, 2, w, h};  // an inner rect: the margins must not be copied
            // The pointers are kept while more sprites are added and are read after packing, so
            // the atlas must not move its sprites, and pack must fill in these same objects.
            sprites.push_back(&atlas.add(s));
        }
        ASSERT_TRUE(atlas.pack({c.pageSize, c.padding, c.extrude}));
        if (c.pageSize == 128) EXPECT_GT(atlas.pageCount(), 1u);
        if (c.pageSize == 2048) EXPECT_EQ(atlas.pageCount(), 1u);

        struct Cell {
            int page, x0, y0, x1, y1;
        };
        std::vector<Cell> cells;
        for (const Sprite* s : sprites) {
            ASSERT_TRUE(s->packed()) << s->name;
            const Texture2D& page = atlas.page(s->atlasPage);
            // The uv values are fractions of the page, so multiplying by its size gives the texel
            // position back. Rounding matters because a float just below a whole number would
            // otherwise be cut to the texel before it.
            int x = int(std::lround(s->uv.x * page.width())), y = int(std::lround(s->uv.y * page.height()));
            EXPECT_NEAR(s->uv.w * page.width(), s->rect.w, 1e-3);
            EXPECT_NEAR(s->uv.h * page.height(), s->rect.h, 1e-3);
            // The extruded border has to lie on the page as well, not only the sprite itself.
            ASSERT_GE(x - c.extrude, 0);
            ASSERT_GE(y - c.extrude, 0);
            ASSERT_LE(x + s->rect.w + c.extrude, page.width());
            ASSERT_LE(y + s->rect.h + c.extrude, page.height());
            for (int py = 0; py < s->rect.h; ++py)
                for (int px = 0; px < s->rect.w; ++px)
                    ASSERT_EQ(page.rawPixel(x + px, y + py), s->texture->rawPixel(s->rect.x + px, s->rect.y + py))
                        << s->name << " at " << px << "," << py;
            if (c.extrude > 0) {  // edge texels repeated outwards, corners included
                EXPECT_EQ(page.rawPixel(x - 1, y - 1), s->texture->rawPixel(s->rect.x, s->rect.y));
                EXPECT_EQ(page.rawPixel(x + s->rect.w, y + s->rect.h - 1),
                          s->texture->rawPixel(s->rect.x + s->rect.w - 1, s->rect.y + s->rect.h - 1));
            }
            // A cell is the sprite with its border, and its upper bounds are exclusive. A sprite
            // 45 wide with an extrusion of 1 fills a cell 47 wide.
            cells.push_back({s->atlasPage, x - c.extrude, y - c.extrude, x + s->rect.w + c.extrude,
                             y + s->rect.h + c.extrude});
        }
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const Cell &a = cells[i], &b = cells[j];
                // Adding the padding to the upper bounds makes cells that are merely too close
                // count as overlapping. With a padding of 2 and a cell ending at 10, a neighbour
                // starting at 11 fails and one starting at 12 passes. Cells on different pages
                // never conflict.
                bool overlap = a.page == b.page && a.x0 < b.x1 + c.padding && b.x0 < a.x1 + c.padding &&
                               a.y0 < b.y1 + c.padding && b.y0 < a.y1 + c.padding;
                ASSERT_FALSE(overlap) << sprites[i]->name << " and " << sprites[j]->name;
            }
    }
}

TEST(SpriteAtlas, UnknownNameGivesTheMagentaFallbackAndIsReportedOnce) {
    SpriteAtlas atlas;
    Log log;
    std::vector<std::string> lines;
    // The tap takes every line, not only errors, so the single line expected below also shows that
    // packing and the lookup of a known name log nothing.
    log.setTap([&](std::string_view text, bool) { lines.emplace_back(text); });
    atlas.setLog(&log);
    atlas.add("known", numbered(4, 4, 1));
    atlas.pack();

    EXPECT_EQ(atlas.sprite("known").name, "known");
    const Sprite& a = atlas.sprite("nope");
    const Sprite& b = atlas.sprite("nope");
    EXPECT_EQ(&a, &atlas.fallback());
    EXPECT_EQ(&b, &atlas.fallback());
    EXPECT_TRUE(a.packed());
    EXPECT_EQ(a.texel(0, 0), Color(1, 0, 1, 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nope"), std::string::npos);
    // find answers an unknown name with null and logs nothing, unlike sprite, which hands out the
    // fallback.
    EXPECT_EQ(atlas.find("nope"), nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(SpriteAtlas, RepeatedNameKeepsTheFirstSpriteAndTooLargeStaysUnpacked) {
    SpriteAtlas atlas;
    Log log;
    int errors = 0;
    // The flag adds 1 for an error and 0 for other lines. The two errors expected at the end are
    // the repeated name and the sprite that fits no page.
    log.setTap([&](std::string_view, bool error) { errors += error; });
    atlas.setLog(&log);
    const Sprite& first = atlas.add("x", numbered(4, 4, 1));
    const Sprite& again = atlas.add("x", numbered(8, 8, 2));
    EXPECT_EQ(&first, &again);
    // The width is still 4, so the 8 × 8 texture given with the repeated name was not taken.
    EXPECT_EQ(first.rect.w, 4);
    const Sprite& huge = atlas.add("huge", numbered(100, 10, 3));
    // A width of 100 cannot fit a page of 64, so pack returns false, yet it still places the
    // sprites that do fit.
    EXPECT_FALSE(atlas.pack({64, 2, 1}));
    EXPECT_FALSE(huge.packed());
    EXPECT_TRUE(first.packed());
    EXPECT_EQ(errors, 2);
}
