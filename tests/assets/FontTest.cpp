// Baked fonts: distance-field glyphs in the atlas, metrics, and the layout texts are drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "ui/Texts.hpp"
#include "assets/DistanceField.hpp"
#include "assets/EmbeddedFonts.hpp"
#include "assets/FontBaker.hpp"
#include "assets/FontFace.hpp"
#include "assets/GameArt.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/render/Sprite.hpp"

using namespace zest;
using namespace zest::art;

namespace {

// Both helpers return references into the shared GameArt, so glyph pointers from separate calls
// can be compared by address, as the UTF-8 test does.
const FontLibrary& fonts() { return GameArt::shared().fonts(); }
const Font& ui() { return *fonts().find(FontBaker::kUi); }

}  // namespace

// Distances are in texels, negative inside the shape and positive outside. The disc is centred at
// (32, 32) and texel centres lie at +0.5, so texel (32, 32) expects hypot(0.5, 0.5) - 12 = -11.29,
// and texel (2, 32) expects 29.50 - 12 = 17.50.
TEST(DistanceField, ADiscGivesItsRadiusInsideAndTheGapOutside) {
    const int n = 64;
    std::vector<float> cov(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float d = std::hypot(x + 0.5f - 32, y + 0.5f - 32) - 12;  // a disc of radius 12
            // Coverage ramps over one texel around the edge: a centre exactly on the edge gets
            // 0.5, one half a texel inside gets 1, and one half a texel outside gets 0.
            cov[y * n + x] = std::clamp(0.5f - d, 0.0f, 1.0f);
        }
    std::vector<float> d = signedDistance(cov, n, n);
    // The cases cover the centre, far outside, and the edge itself: (40, 40) lies 12.02 from the
    // middle, so about 0.02 outside, and (32, 44) about 0.51 outside.
    struct Case {
        int x, y;
    } cases[] = {{32, 32}, {32, 52}, {2, 32}, {40, 40}, {32, 44}, {50, 50}};
    for (const Case& c : cases) {
        float expected = std::hypot(c.x + 0.5f - 32, c.y + 0.5f - 32) - 12;
        EXPECT_NEAR(d[c.y * n + c.x], expected, 0.8f) << c.x << "," << c.y;
    }
}

TEST(Fonts, BothGameFontsAreBakedWithPrintableAscii) {
    ASSERT_EQ(fonts().size(), 2u);
    EXPECT_EQ(fonts().find("")->name, FontBaker::kUi);  // the default
    // An unknown name falls back to the UI font instead of null, so the name has to be compared to
    // tell that a font was really found.
    EXPECT_EQ(fonts().find("no such font")->name, FontBaker::kUi);
    for (const char* name : {FontBaker::kUi, FontBaker::kTitle}) {
        const Font& f = *fonts().find(name);
        EXPECT_EQ(f.name, name);
        EXPECT_GT(f.ascent, 0);
        EXPECT_LT(f.descent, 0);
        // Codes 33 to 126 are the printable characters that leave a mark; the space is checked
        // apart below because it has no sprite.
        for (uint32_t c = 33; c < 127; ++c) {
            const Glyph* g = f.glyph(c);
            ASSERT_NE(g, nullptr) << name << " " << c;
            // A non-null glyph proves little, since an unknown character yields the glyph of the
            // question mark; only the code point shows that this one was baked.
            EXPECT_EQ(g->codepoint, c) << name << " " << char(c);
            ASSERT_NE(g->sprite, nullptr) << name << " " << char(c);
            EXPECT_TRUE(g->sprite->packed()) << name << " " << char(c);
            EXPECT_GT(g->advance, 0);
        }
        EXPECT_EQ(f.glyph(' ')->sprite, nullptr);  // a blank: advance only
        EXPECT_GT(f.glyph(' ')->advance, 0);
    }
}

TEST(Fonts, AGlyphSpriteCrossesHalfAlphaOnItsOutline) {
    const Glyph& g = *ui().glyph('O');
    const Texture2D& t = *g.sprite->texture;
    // Across the middle row: outside (low) → ring (high) → hole (low) → ring → outside.
    int y = t.height() / 2, crossings = 0;
    bool above = t.GetPixel(0, y).a >= 0.5f;
    EXPECT_FALSE(above);
    for (int x = 1; x < t.width(); ++x) {
        bool now = t.GetPixel(x, y).a >= 0.5f;
        // Each flip across half alpha counts once: into the ring, out into the hole, into the ring
        // again and out, which makes 4. A filled letter would give 2.
        crossings += now != above;
        above = now;
    }
    EXPECT_EQ(crossings, 4);
    EXPECT_LT(t.GetPixel(0, 0).a, 0.1f);  // the pad is outside
}

TEST(Fonts, MeasureScalesWithSizeAndTakesTheWidestLine) {
    float w = ui().measure("Score", 36);
    EXPECT_GT(w, 36);
    EXPECT_NEAR(ui().measure("Score", 72), 2 * w, 0.01f);
    // The second line is narrower than the first, so the result must equal the first line alone
    // and not the sum of the two.
    EXPECT_NEAR(ui().measure("Score\nab", 36), w, 0.01f);
    EXPECT_GT(ui().measure("Score!", 36), w);
    EXPECT_EQ(ui().measure("", 36), 0);
}

TEST(Fonts, LayoutAlignsTheBlockInItsRect) {
    struct Case {
        Vec2 align;
        float left, right;  // expected gap on each side, in fractions of the free width
    } cases[] = {{{0, 1}, 0, 1}, {{0.5f, 0.5f}, 0.5f, 0.5f}, {{1, 0}, 1, 0}};
    const Rect rect{100, 200, 400, 100};
    for (const Case& c : cases) {
        std::vector<PlacedGlyph> out;
        TextLayoutOptions o;
        o.size = 40;
        o.align = c.align;
        Vec2 size = ui().layout("HIH", rect, o, out);
        ASSERT_EQ(out.size(), 3u);
        float free = rect.w - size.x;
        // A quad starts at the pen plus the glyph's box offset, which is kept at bake size.
        // Scaling that offset by 40 / bakeSize and taking it away recovers where the pen began.
        float pen0 = out[0].quad.x - out[0].glyph->box.x * (40 / ui().bakeSize);
        EXPECT_NEAR(pen0 - rect.x, free * c.left, 0.5f);
        // The block's top edge: the upper anchor puts it at the rect's top, the lower one its bottom at the bottom.
        float top = rect.y + size.y + (rect.h - size.y) * c.align.y;
        // Y grows upwards, so the baseline lies one scaled ascent below the block's top. With
        // align.y = 1 the top is 200 + 100 = 300, and with 0 it is 200 + size.y.
        float baseline = top - ui().ascent * (40 / ui().bakeSize);
        float glyphBaseline = out[0].quad.y - out[0].glyph->box.y * (40 / ui().bakeSize);
        EXPECT_NEAR(glyphBaseline, baseline, 0.01f);
    }
}

TEST(Fonts, WrappingBreaksAtSpacesAndKeepsLongWordsWhole) {
    TextLayoutOptions o;
    o.size = 30;
    float word = ui().measure("fruit", 30);
    // Room for two words and the space between them, provided the space is narrower than a fifth
    // of a word, but not for three words.
    Rect rect{0, 0, word * 2.2f, 400};
    std::vector<PlacedGlyph> out;
    Vec2 size = ui().layout("fruit fruit fruit", rect, o, out);
    EXPECT_EQ(out.size(), 15u);  // spaces draw nothing
    float step = ui().lineHeight() * 30 / ui().bakeSize;
    // The height is one line from ascent to descent, plus one line step for each further line.
    EXPECT_NEAR(size.y, (ui().ascent - ui().descent) * 30 / ui().bakeSize + step, 0.01f);  // two lines
    // Five glyphs a word put the third word's first letter at index 10. It is an "f" like glyph 0,
    // so their box offsets cancel and only the line step is left.
    EXPECT_NEAR(out[10].quad.y, out[0].quad.y - step, 0.01f);  // the third word went down

    out.clear();
    size = ui().layout("watermelonwatermelon", {0, 0, word, 100}, o, out);
    EXPECT_EQ(out.size(), 20u);
    EXPECT_GT(size.x, word);  // one line, overflowing

    out.clear();
    // Without wrapping the same text stays on one line although it is wider than the rect.
    o.wrap = false;
    size = ui().layout("fruit fruit fruit", rect, o, out);
    EXPECT_NEAR(size.y, (ui().ascent - ui().descent) * 30 / ui().bakeSize, 0.01f);
}

TEST(Fonts, Utf8DecodesAndUnknownCharactersShowAsQuestionMarks) {
    // One, two, three and four byte sequences, then a lead byte with nothing after it. C3 97 gives
    // (3 << 6) | 0x17 = 0xD7, and the cut-off C3 at the end must give U+FFFD without reading past
    // the string.
    std::string s = "a\xC3\x97\xE2\x80\xA6\xF0\x9F\x8D\x8E\xC3";
    size_t i = 0;
    std::vector<uint32_t> got;
    while (i < s.size()) got.push_back(Font::decode(s, i));
    EXPECT_EQ(got, (std::vector<uint32_t>{'a', 0xD7, 0x2026, 0x1F34E, 0xFFFD}));
    EXPECT_EQ(ui().glyph(0x1F34E), ui().glyph('?'));
}

TEST(Fonts, BothGameFontsHoldEveryLetterOfEveryLanguagesTexts) {
    for (const char* name : {FontBaker::kUi, FontBaker::kTitle}) {
        const Font& f = *fonts().find(name);
        for (const std::string& text : Texts::all())
            for (size_t i = 0; i < text.size();) {
                // The decoder moves i on past the bytes it read, which is why the loop header has
                // no increment.
                const uint32_t c = Font::decode(text, i);
                const Glyph* g = f.glyph(c);
                ASSERT_NE(g, nullptr) << name << " " << text;
                // Comparing the code point catches a letter the font lacks, which would otherwise
                // pass as a question mark.
                EXPECT_EQ(g->codepoint, c) << name << ": U+" << std::hex << c << " of \"" << text << "\"";
                if (c != ' ') EXPECT_TRUE(g->sprite && g->sprite->packed()) << name << " U+" << std::hex << c;
            }
    }
}

// The embedded fonts are cut down to the characters baked at build time: each must bake exactly as
// the whole font file does, outlines, metrics and kerning alike.
TEST(Fonts, TheCutFontsBakeAsTheWholeFontFilesDo) {
    struct Case {
        const char* file;
        EmbeddedFont cut;
    } cases[] = {{ZEST_FONT_UI_FILE, uiFontData()}, {ZEST_FONT_TITLE_FILE, titleFontData()}};
    const std::vector<uint32_t> chars = FontBaker::characters();
    for (const Case& c : cases) {
        std::ifstream in(c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The whole face is built over the bytes read above, which stay alive until the end of
        // this loop pass, as long as the face does.
        FontFace whole({bytes.data(), bytes.size()}), cut(c.cut);
        ASSERT_TRUE(whole.ok() && cut.ok()) << c.file;
        EXPECT_LT(c.cut.size, bytes.size() / 2) << c.file;
        float a0, d0, g0, a1, d1, g1;
        whole.verticalMetrics(48, a0, d0, g0);
        cut.verticalMetrics(48, a1, d1, g1);
        EXPECT_EQ(a0, a1);
        EXPECT_EQ(d0, d1);
        EXPECT_EQ(g0, g1);
        for (uint32_t ch : chars) {
            // A character may be absent from a font, but then it must be absent from both the cut
            // and the whole one.
            ASSERT_EQ(cut.hasGlyph(ch), whole.hasGlyph(ch)) << c.file << " U+" << std::hex << ch;
            const GlyphBitmap w = whole.glyph(ch, 48, 7), k = cut.glyph(ch, 48, 7);
            EXPECT_EQ(k.width, w.width) << c.file << " U+" << std::hex << ch;
            EXPECT_EQ(k.height, w.height);
            EXPECT_EQ(k.left, w.left);
            EXPECT_EQ(k.bottom, w.bottom);
            EXPECT_EQ(k.advance, w.advance);
            EXPECT_TRUE(k.coverage == w.coverage) << c.file << " U+" << std::hex << ch;
            // Kerning depends on order, so every ordered pair is compared, including a character
            // with itself. The work grows with the square of the character count.
            for (uint32_t other : chars)
                ASSERT_EQ(cut.kerning(ch, other, 48), whole.kerning(ch, other, 48))
                    << c.file << " U+" << std::hex << ch << " U+" << other;
        }
    }
}

TEST(Fonts, TheZeroIsAPlainOvalWithoutADotInIt) {
    for (const char* name : {FontBaker::kUi, FontBaker::kTitle}) {
        const Glyph* g = fonts().find(name)->glyph('0');
        ASSERT_TRUE(g && g->sprite) << name;
        const Sprite& s = *g->sprite;
        const int cx = int(s.rect.x + s.rect.w / 2), cy = int(s.rect.y + s.rect.h / 2);
        // Alpha below one half is outside the outline, so a dot or a slash through the centre
        // would fail here.
        EXPECT_LT(s.texel(cx, cy).a, 0.5f) << name << ": the middle of the zero is filled";
        bool ring = false;  // left of the middle lies the oval itself
        for (int x = int(s.rect.x); x < cx; ++x) ring = ring || s.texel(x, cy).a > 0.5f;
        EXPECT_TRUE(ring) << name;
    }
}
