/*
 * Reads a font through stb_truetype and gives out its measures, a padded coverage bitmap of a
 * glyph, or a line of text as SVG path data. The constructor parses the data and sets ok_; the
 * other methods use the same parsed state without checking that flag, so a caller tests ok()
 * first. Lengths leave stb in font units and are multiplied by scaleFor, which keeps metrics,
 * advances, kerning and outlines in step at a given pixel height. svgPath walks the outlines
 * itself and does not go through glyph().
 */
#include "assets/FontFace.hpp"

#include <algorithm>
#include <cmath>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace zest::art {

struct FontFace::Info {
    stbtt_fontinfo font{};
};

// stb keeps a pointer to the bytes, not a copy, so they must outlive this object. Null data, or
// less than the 12 bytes of a font file's header, leaves ok_ false.
FontFace::FontFace(EmbeddedFont data) : info_(std::make_unique<Info>()) {
    if (!data.data || data.size < 12) return;
    int offset = stbtt_GetFontOffsetForIndex(data.data, 0);
    ok_ = offset >= 0 && stbtt_InitFont(&info_->font, data.data, offset) != 0;
}

FontFace::~FontFace() = default;

float FontFace::scaleFor(float pixelHeight) const { return stbtt_ScaleForPixelHeight(&info_->font, pixelHeight); }

void FontFace::verticalMetrics(float pixelHeight, float& ascent, float& descent, float& lineGap) const {
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info_->font, &a, &d, &g);
    float s = scaleFor(pixelHeight);
    ascent = float(a) * s, descent = float(d) * s, lineGap = float(g) * s;
}

bool FontFace::hasGlyph(uint32_t codepoint) const { return stbtt_FindGlyphIndex(&info_->font, int(codepoint)) != 0; }

GlyphBitmap FontFace::glyph(uint32_t codepoint, float pixelHeight, int pad, int contours) const {
    GlyphBitmap g;
    float s = scaleFor(pixelHeight);
    int index = stbtt_FindGlyphIndex(&info_->font, int(codepoint));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, index, &adv, &lsb);
    g.advance = float(adv) * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info_->font, index, s, s, &x0, &y0, &x1, &y1);
    int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    g.width = w + 2 * pad;
    g.height = h + 2 * pad;
    g.left = x0 - pad;
    // For a box from y0 = -30 to y1 = 8 and a pad of 7, the height is 38 + 14 = 52 and bottom is
    // -8 - 7 = -15.
    g.bottom = -y1 - pad;  // stb's y runs down from the baseline
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0.0f);
    // A space ends here: its advance is set and its bitmap is nothing but padding.
    if (w == 0 || h == 0) return g;
    std::vector<unsigned char> bytes(size_t(w) * size_t(h));
    stbtt_vertex* shape = nullptr;
    int points = stbtt_GetGlyphShape(&info_->font, index, &shape);
    // A move starts an outline, so the list is cut at the first move past the wanted count: with
    // contours = 2, the third move and all after it are dropped.
    if (contours > 0)
        for (int i = 0, seen = 0; i < points; ++i)
            if (shape[i].type == STBTT_vmove && ++seen > contours) {
                points = i;
                break;
            }
    stbtt__bitmap target{w, h, w, bytes.data()};
    stbtt_Rasterize(&target, 0.35f, shape, points, s, s, 0, 0, x0, y0, 1, nullptr);
    stbtt_FreeShape(&info_->font, shape);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)  // flip: stb's first row is the top
            g.coverage[size_t(g.height - 1 - pad - y) * size_t(g.width) + size_t(x + pad)] =
                float(bytes[size_t(y) * size_t(w) + size_t(x)]) / 255.0f;
    return g;
}

float FontFace::kerning(uint32_t a, uint32_t b, float pixelHeight) const {
    return float(stbtt_GetCodepointKernAdvance(&info_->font, int(a), int(b))) * scaleFor(pixelHeight);
}

int FontFace::glyphIndex(uint32_t codepoint) const { return stbtt_FindGlyphIndex(&info_->font, int(codepoint)); }

float FontFace::kerningByIndex(int a, int b, float pixelHeight) const {
    return float(stbtt_GetGlyphKernAdvance(&info_->font, a, b)) * scaleFor(pixelHeight);
}

std::string FontFace::svgPath(std::u32string_view line, float pixelHeight, float& width) const {
    const float s = scaleFor(pixelHeight);
    float ascent = 0, descent = 0, gap = 0;
    verticalMetrics(pixelHeight, ascent, descent, gap);
    std::string d;
    auto num = [&](float v) { d += std::to_string(long(std::lround(v))); };
    float pen = 0;
    int previous = 0;
    for (char32_t c : line) {
        int index = glyphIndex(uint32_t(c));
        // Index 0 is the missing glyph, so neither the first character nor one after a missing
        // glyph is kerned.
        if (previous) pen += kerningByIndex(previous, index, pixelHeight);
        stbtt_vertex* v = nullptr;
        int n = stbtt_GetGlyphShape(&info_->font, index, &v);
        auto point = [&](float x, float y) {
            // The sign test uses the rounded value because that is what gets written: 12 then -5
            // gives "12-5", but 12 then -0.4 needs the space of "12 0".
            for (float value : {pen + x * s, ascent - y * s}) {
                // A minus sign or a command letter already parts two numbers.
                if (!d.empty() && d.back() >= '0' && d.back() <= '9' && std::lround(value) >= 0) d += ' ';
                num(value);
            }
        };
        for (int i = 0; i < n; ++i) {
            switch (v[i].type) {
                case STBTT_vmove:
                    // A new outline closes the one before it; the last is closed after the loop.
                    if (i) d += 'Z';
                    d += 'M';
                    break;
                case STBTT_vline: d += 'L'; break;
                case STBTT_vcurve:
                    d += 'Q';
                    point(v[i].cx, v[i].cy);
                    break;
                default:
                    d += 'C';
                    point(v[i].cx, v[i].cy);
                    point(v[i].cx1, v[i].cy1);
                    break;
            }
            point(v[i].x, v[i].y);
        }
        if (n) d += 'Z';
        stbtt_FreeShape(&info_->font, v);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info_->font, index, &adv, &lsb);
        pen += float(adv) * s;
        previous = index;
    }
    width = pen;
    return d;
}

}  // namespace zest::art
