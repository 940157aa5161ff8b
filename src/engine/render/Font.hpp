#pragma once
// A baked font: glyphs as signed-distance sprites in the sprite atlas (so text batches with the
// sprites), their metrics at the bake size, kerning, and text layout (measure, line breaks,
// alignment in a rectangle). Distances are stored in the alpha channel: 0.5 on the outline of the
// glyph, rising inside; `spread` texels of distance map to the 0..0.5 range either side.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

class Sprite;

struct Glyph {
    uint32_t codepoint = 0;
    float advance = 0;             ///< pen advance, texels at the bake size
    Rect box;                      ///< the sprite's quad from the pen on the baseline, texels at the bake size
    const Sprite* sprite = nullptr;  ///< null for blanks
};

/// One glyph placed by a layout: its quad in the layout's units (y up).
struct PlacedGlyph {
    const Glyph* glyph;
    Rect quad;
};

struct TextLayoutOptions {
    float size = 36;      ///< text height (ascent to descent), in the layout's units
    Vec2 align{0, 1};     ///< x 0 left .. 1 right, y 0 bottom .. 1 top
    float lineSpacing = 1;
    bool wrap = true;     ///< break lines at the rectangle's width
};

class Font {
public:
    std::string name;
    float bakeSize = 48;  ///< texels from ascent to descent in the glyph sprites
    float ascent = 0;     ///< texels at the bake size, above the baseline
    float descent = 0;    ///< texels at the bake size, below it (negative)
    float lineGap = 0;
    float spread = 8;     ///< texels of distance across half the alpha range

    void addGlyph(const Glyph& g);
    void addKerning(uint32_t left, uint32_t right, float texels);
    /// The glyph, or '?' for one the font lacks, or null when it lacks that too.
    const Glyph* glyph(uint32_t codepoint) const;
    float kerning(uint32_t left, uint32_t right) const;
    float lineHeight() const { return ascent - descent + lineGap; }

    /// Width of the widest line of `text` at `size`, without wrapping.
    float measure(std::string_view text, float size) const;
    /// Lays `text` out in `rect` (y up). Lines break at '\n' and, with wrapping, at spaces before a
    /// line gets wider than the rectangle (a word wider than it keeps a line of its own). The block
    /// of lines is aligned as `options.align` says; text may overflow the rectangle. Appends to `out`
    /// and returns the block's size.
    Vec2 layout(std::string_view text, Rect rect, const TextLayoutOptions& options, std::vector<PlacedGlyph>& out) const;

    /// Every glyph added, by code point.
    std::vector<Glyph> glyphs() const;
    /// Every kerning pair, keyed (left << 32) | right, in texels.
    const std::unordered_map<uint64_t, float>& kerningPairs() const { return kerning_; }

    /// Next code point of UTF-8 text at `i` (advanced past it); U+FFFD for a malformed sequence.
    static uint32_t decode(std::string_view text, size_t& i);

private:
    std::vector<Glyph> ascii_ = std::vector<Glyph>(128);
    std::unordered_map<uint32_t, Glyph> others_;
    std::unordered_map<uint64_t, float> kerning_;
};

}  // namespace zest
