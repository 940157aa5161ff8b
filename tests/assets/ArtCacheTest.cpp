// Saved art: what a later run takes back instead of drawing must be what was drawn, to the last
// texel, packing, name and kerning; bytes that do not read whole give nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/GameArt.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/Sprite.hpp"

using namespace zest;
using namespace zest::art;

namespace {

// The three pictures are compared here by sprite name only; their texels are compared through the
// atlas.
void expectSameFruit(const FruitArt& a, const FruitArt& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.juice, b.juice) << a.kind;
    EXPECT_EQ(a.whole, b.whole);
    EXPECT_EQ(a.halfLeft, b.halfLeft);
    EXPECT_EQ(a.halfRight, b.halfRight);
}

}  // namespace

// Compares the drawn art with its restored copy part by part: atlas sprites, pages, the art book,
// then fonts. Counts are asserted before each indexed loop, since a shorter restored list would
// otherwise be read past its end.
TEST(ArtCache, RestoredArtIsTheDrawnArt) {
    const GameArt& drawn = GameArt::shared();
    const std::vector<uint8_t> bytes = drawn.save();
    std::string error;
    const std::unique_ptr<GameArt> back = GameArt::restore(bytes, error);
    ASSERT_TRUE(back) << error;

    const SpriteAtlas &a = drawn.atlas(), &b = back->atlas();
    ASSERT_EQ(b.spriteCount(), a.spriteCount());
    for (size_t i = 0; i < a.spriteCount(); ++i) {
        const Sprite &x = a.spriteAt(i), &y = b.spriteAt(i);
        // Sprites are matched by index, so the order must survive saving as well. A wrong name
        // stops the test, because every later message for this pair would name the wrong sprite.
        ASSERT_EQ(y.name, x.name);
        EXPECT_EQ(y.rect, x.rect) << x.name;
        EXPECT_EQ(y.pivot, x.pivot) << x.name;
        EXPECT_EQ(y.pixelsPerUnit, x.pixelsPerUnit) << x.name;
        EXPECT_EQ(y.border, x.border) << x.name;
        EXPECT_EQ(y.atlasPage, x.atlasPage) << x.name;
        EXPECT_EQ(y.uv, x.uv) << x.name;
        // A sprite may have no texture; both sides must agree before either pointer is followed.
        ASSERT_EQ(bool(y.texture), bool(x.texture)) << x.name;
        if (x.texture) {
            EXPECT_EQ(y.texture->name(), x.texture->name());
            // Compared inside EXPECT_TRUE, so a mismatch reports the sprite's name and not a dump
            // of texel bytes.
            EXPECT_TRUE(y.texture->pixels() == x.texture->pixels()) << x.name;
        }
    }
    ASSERT_EQ(b.pageCount(), a.pageCount());
    for (size_t i = 0; i < a.pageCount(); ++i) EXPECT_TRUE(b.page(i).pixels() == a.page(i).pixels()) << "page " << i;

    const ArtBook &p = drawn.book(), &q = back->book();
    ASSERT_EQ(q.sprites.size(), p.sprites.size());
    for (size_t i = 0; i < p.sprites.size(); ++i) {
        EXPECT_EQ(q.sprites[i].name, p.sprites[i].name);
        // For the book's own images only the size is compared, not the texels.
        EXPECT_EQ(q.sprites[i].image.width, p.sprites[i].image.width);
        EXPECT_EQ(q.sprites[i].image.height, p.sprites[i].image.height);
        EXPECT_EQ(q.sprites[i].rect, p.sprites[i].rect);
        EXPECT_EQ(q.sprites[i].pivot, p.sprites[i].pivot);
        EXPECT_EQ(q.sprites[i].pixelsPerUnit, p.sprites[i].pixelsPerUnit);
        EXPECT_EQ(q.sprites[i].border, p.sprites[i].border);
    }
    ASSERT_EQ(q.fruits.size(), p.fruits.size());
    for (size_t i = 0; i < p.fruits.size(); ++i) expectSameFruit(q.fruits[i], p.fruits[i]);
    expectSameFruit(q.freeze, p.freeze);
    expectSameFruit(q.frenzy, p.frenzy);
    expectSameFruit(q.start, p.start);
    for (size_t i = 0; i < p.modes.size(); ++i) expectSameFruit(q.modes[i], p.modes[i]);
    ASSERT_EQ(q.blades.size(), p.blades.size());
    for (size_t i = 0; i < p.blades.size(); ++i) {
        EXPECT_EQ(q.blades[i].name, p.blades[i].name);
        EXPECT_EQ(q.blades[i].head, p.blades[i].head);
        EXPECT_EQ(q.blades[i].tail, p.blades[i].tail);
        EXPECT_EQ(q.blades[i].glow, p.blades[i].glow);
        EXPECT_EQ(q.blades[i].icon, p.blades[i].icon);
    }
    ASSERT_EQ(q.backgrounds.size(), p.backgrounds.size());
    for (size_t i = 0; i < p.backgrounds.size(); ++i) {
        EXPECT_EQ(q.backgrounds[i].name, p.backgrounds[i].name);
        EXPECT_EQ(q.backgrounds[i].sprite, p.backgrounds[i].sprite);
    }

    ASSERT_EQ(back->fonts().size(), drawn.fonts().size());
    for (size_t i = 0; i < drawn.fonts().size(); ++i) {
        const Font &f = drawn.fonts().at(i), &g = back->fonts().at(i);
        EXPECT_EQ(g.name, f.name);
        EXPECT_EQ(g.bakeSize, f.bakeSize);
        EXPECT_EQ(g.ascent, f.ascent);
        EXPECT_EQ(g.descent, f.descent);
        EXPECT_EQ(g.lineGap, f.lineGap);
        EXPECT_EQ(g.spread, f.spread);
        const std::vector<Glyph> fg = f.glyphs(), gg = g.glyphs();
        ASSERT_EQ(gg.size(), fg.size()) << f.name;
        // Keeps the loop below from passing on a font with few or no glyphs, where it would check
        // next to nothing.
        ASSERT_GT(fg.size(), 95u);
        for (size_t k = 0; k < fg.size(); ++k) {
            EXPECT_EQ(gg[k].codepoint, fg[k].codepoint);
            EXPECT_EQ(gg[k].advance, fg[k].advance);
            EXPECT_EQ(gg[k].box, fg[k].box);
            // A glyph may come without a sprite. The assertion makes the null check on the drawn
            // glyph below hold for the restored one too.
            ASSERT_EQ(bool(gg[k].sprite), bool(fg[k].sprite)) << f.name << " " << fg[k].codepoint;
            if (fg[k].sprite) {
                EXPECT_EQ(gg[k].sprite->name, fg[k].sprite->name);
                // Compares addresses, not contents: a restored font must point into the atlas
                // restored with it. A pointer into another atlas would tie its glyphs to that
                // atlas's lifetime and pages.
                EXPECT_EQ(gg[k].sprite, &back->atlas().sprite(fg[k].sprite->name));  // the restored atlas's own
            }
        }
        // The drawn font must have pairs at all, otherwise the next line could compare two empty
        // lists and prove nothing.
        EXPECT_FALSE(f.kerningPairs().empty()) << f.name;
        EXPECT_EQ(g.kerningPairs(), f.kerningPairs()) << f.name;
    }
}

// Each case damages the saved bytes in one way and expects a null result together with a reason.
TEST(ArtCache, BytesThatDoNotReadWholeGiveNothing) {
    const std::vector<uint8_t> good = GameArt::shared().save();
    // Edits a fresh copy, so the cases do not add up and `good` stays whole for the call at the
    // end.
    auto changed = [&](auto edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        return b;
    };
    // `error` is a part of the expected message, not all of it. Bytes that are empty or start
    // wrongly are "not saved art"; those that keep their first bytes but are cut short, changed by
    // a single bit or lengthened by one byte are "damaged".
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"nothing", {}, "not saved art"},
        {"another file", changed([](auto& b) { std::memcpy(b.data(), "PNG\x89", 4); }), "not saved art"},
        {"half of it", changed([](auto& b) { b.resize(b.size() / 2); }), "damaged"},
        {"its check changed", changed([](auto& b) { b.back() ^= 1; }), "damaged"},
        {"a texel changed", changed([](auto& b) { b[b.size() / 3] ^= 0x10; }), "damaged"},
        {"a byte more", changed([](auto& b) { b.push_back(0); }), "damaged"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(GameArt::restore(c.bytes, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // This reader supplies no bytes at all, yet the expected error is not about bad data. shared()
    // has made the process's copy at the top of this test, and restoreShared refuses once that
    // copy exists, whatever the reader would give.
    auto nothing = [](uint8_t*, size_t) { return size_t(0); };
    EXPECT_FALSE(GameArt::restoreShared(nothing, good.size(), error));  // the process's copy is drawn already
    EXPECT_EQ(error, "the art is made already");
}
