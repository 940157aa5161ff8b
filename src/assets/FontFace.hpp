#pragma once
// One font file read with stb_truetype: metrics, kerning and glyph coverage at a pixel height.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/EmbeddedFonts.hpp"

namespace zest::art {

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0;    ///< texels from the pen to the bitmap's left edge
    int bottom = 0;  ///< texels from the baseline up to the bitmap's bottom edge (negative below)
    float advance = 0;
    std::vector<float> coverage;  ///< 0..1, rows bottom to top
};

class FontFace {
public:
    /// Reads the font; `ok()` says whether it could.
    explicit FontFace(EmbeddedFont data);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool ok() const { return ok_; }
    /// Scale from font units to texels for a font `pixelHeight` tall (ascent to descent).
    float scaleFor(float pixelHeight) const;
    /// Ascent (positive), descent (negative) and line gap, in texels at `pixelHeight`.
    void verticalMetrics(float pixelHeight, float& ascent, float& descent, float& lineGap) const;
    bool hasGlyph(uint32_t codepoint) const;
    /// Coverage of one glyph at `pixelHeight`, with `pad` empty texels on every side; with
    /// `contours` above 0 only the glyph's first that many outlines are drawn.
    GlyphBitmap glyph(uint32_t codepoint, float pixelHeight, int pad, int contours = 0) const;
    /// Kerning between two glyphs, in texels at `pixelHeight`.
    float kerning(uint32_t a, uint32_t b, float pixelHeight) const;
    /// The same by glyph index (0: missing), quicker over many pairs.
    int glyphIndex(uint32_t codepoint) const;
    float kerningByIndex(int a, int b, float pixelHeight) const;
    /// One kerned line of text as SVG path data for a font `pixelHeight` tall: x from the pen's start,
    /// y down from the ascent line (as SVG draws), coordinates in whole units. `width` gets the
    /// line's advance.
    std::string svgPath(std::u32string_view line, float pixelHeight, float& width) const;

private:
    struct Info;
    std::unique_ptr<Info> info_;
    bool ok_ = false;
};

}  // namespace zest::art
