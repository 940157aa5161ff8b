/*
 * Sets one line of text in two passes. The first walks a pen along the characters and keeps each
 * glyph's bitmap with its pen position; the final pen and the font's metrics then give the mask
 * its size, and the second pass merges the bitmaps into it.
 */
#include "assets/Typesetter.hpp"

#include <algorithm>
#include <cmath>

namespace zest::art {

Typesetter::Typesetter() : title_(titleFontData()), ui_(uiFontData()) {}

TextMask Typesetter::set(const FontFace& face, std::string_view text, float pixelHeight, int pad, float tracking) const {
    float ascent = 0, descent = 0, gap = 0;
    face.verticalMetrics(pixelHeight, ascent, descent, gap);
    struct Placed {
        GlyphBitmap bm;
        float pen;
    };
    std::vector<Placed> glyphs;
    float pen = 0;
    uint32_t prev = 0;
    for (char ch : text) {
        uint32_t cp = (unsigned char)ch;
        if (prev) pen += face.kerning(prev, cp, pixelHeight);
        GlyphBitmap bm = face.glyph(cp, pixelHeight, 0);
        float advance = bm.advance;
        glyphs.push_back({std::move(bm), pen});
        pen += advance + tracking;
        prev = cp;
    }
    TextMask m;
    // Tracking follows every glyph, so the last one is taken off again. Two of the 4 extra texels
    // lie left of the first pen position.
    m.width = int(std::ceil(pen - tracking)) + 2 * pad + 4;
    m.height = int(std::ceil(ascent - descent)) + 2 * pad;
    m.coverage.assign(size_t(m.width) * size_t(m.height), 0.0f);
    // Rows run bottom to top, so the baseline lies above the pad by the descent: a descent of
    // -12.4 with a pad of 10 gives row 22.
    int baseline = pad + int(std::round(-descent));
    for (const Placed& p : glyphs) {
        int ox = pad + 2 + int(std::round(p.pen)) + p.bm.left, oy = baseline + p.bm.bottom;
        for (int y = 0; y < p.bm.height; ++y)
            for (int x = 0; x < p.bm.width; ++x) {
                int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= m.width || ty >= m.height) continue;
                float& dst = m.coverage[size_t(ty) * size_t(m.width) + size_t(tx)];
                // Neighbouring glyphs can overlap after kerning; the larger coverage wins, where a
                // sum could pass 1.
                dst = std::max(dst, p.bm.coverage[size_t(y) * size_t(p.bm.width) + size_t(x)]);
            }
    }
    return m;
}

}  // namespace zest::art
