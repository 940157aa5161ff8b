/*
 * Stores glyph metrics in two tables, an array indexed by code point for ASCII and a hash map for
 * the rest, and turns UTF-8 text into placed quads. Measuring and layout share one walk: decode()
 * yields a code point, glyph() its metrics, kerning() the adjustment against the previous glyph.
 * Stored metrics are in texels and are scaled by size / bakeSize on use. layout() first splits the
 * text into byte ranges, then decodes each range again to place its glyphs.
 */
#include "engine/render/Font.hpp"

#include <algorithm>
#include <array>

namespace zest {

void Font::addGlyph(const Glyph& g) {
    if (g.codepoint < ascii_.size())
        ascii_[g.codepoint] = g;
    else
        others_[g.codepoint] = g;
}

void Font::addKerning(uint32_t left, uint32_t right, float texels) {
    // Zero pairs are not stored, since kerning() already gives 0 for a missing one. The cast must
    // come before the shift: a 32-bit value cannot be shifted by 32.
    if (texels != 0) kerning_[(uint64_t(left) << 32) | right] = texels;
}

const Glyph* Font::glyph(uint32_t cp) const {
    if (cp < ascii_.size()) {
        // Unused slots keep codepoint 0, so a match means the slot was filled; one without a
        // positive advance also counts as lacking.
        if (ascii_[cp].codepoint == cp && (cp == 0 || ascii_[cp].advance > 0)) return &ascii_[cp];
    } else if (auto it = others_.find(cp); it != others_.end()) {
        return &it->second;
    }
    // The fallback calls itself at most once, because a missing '?' ends in null.
    return cp == '?' ? nullptr : glyph('?');
}

std::vector<Glyph> Font::glyphs() const {
    std::vector<Glyph> all, rest;
    // Starts at 1 because the untouched slot 0 would match its own index.
    for (uint32_t cp = 1; cp < ascii_.size(); ++cp)
        if (ascii_[cp].codepoint == cp) all.push_back(ascii_[cp]);
    for (const auto& [cp, g] : others_) rest.push_back(g);
    // The hash map has no useful order, so its glyphs are sorted; they all follow the ASCII ones.
    std::sort(rest.begin(), rest.end(), [](const Glyph& x, const Glyph& y) { return x.codepoint < y.codepoint; });
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

float Font::kerning(uint32_t left, uint32_t right) const {
    if (kerning_.empty()) return 0;
    auto it = kerning_.find((uint64_t(left) << 32) | right);
    return it == kerning_.end() ? 0.0f : it->second;
}

// Needs i < s.size(). Example: E2 82 AC has two continuation bytes, so the lead gives 2, then
// 0x82, then 0x20AC.
uint32_t Font::decode(std::string_view s, size_t& i) {
    unsigned char c = (unsigned char)s[i++];
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts on it and valid text after a
        // cut sequence survives.
        if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | ((unsigned char)s[i++] & 0x3F);
    }
    return cp;
}

float Font::measure(std::string_view text, float size) const {
    float scale = size / bakeSize, widest = 0, width = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = decode(text, i);
        if (cp == '\n') {
            widest = std::max(widest, width);
            width = 0, prev = 0;
            continue;
        }
        const Glyph* g = glyph(cp);
        // A skipped character leaves prev alone, so its neighbours are kerned as if adjacent.
        if (!g) continue;
        width += (g->advance + kerning(prev, cp)) * scale;
        prev = cp;
    }
    return std::max(widest, width);
}

namespace {

struct Line {
    size_t begin, end;  // bytes of the text
    float width;
};

class Lines {
public:
    void push_back(const Line& l) {
        if (n_ < fixed_.size())
            fixed_[n_] = l;
        else
            more_.push_back(l);
        ++n_;
    }
    size_t size() const { return n_; }
    const Line& operator[](size_t i) const { return i < fixed_.size() ? fixed_[i] : more_[i - fixed_.size()]; }

private:
    std::array<Line, 16> fixed_{};
    std::vector<Line> more_;
    size_t n_ = 0;
};

}  // namespace

Vec2 Font::layout(std::string_view text, Rect rect, const TextLayoutOptions& o, std::vector<PlacedGlyph>& out) const {
    const float scale = o.size / bakeSize;
    const float maxWidth = o.wrap && rect.w > 0 ? rect.w : 1e30f;
    // Break into lines: at '\n', and at the last space before the width runs out. The lines of a
    // label fit in a small fixed list, so steady frames allocate nothing; longer texts use the heap.
    Lines lines;
    size_t lineStart = 0, lastSpace = std::string_view::npos;
    float width = 0, widthAtSpace = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        uint32_t cp = decode(text, i);
        if (cp == '\n') {
            lines.push_back({lineStart, at, width});
            lineStart = i, lastSpace = std::string_view::npos, width = 0, prev = 0;
            continue;
        }
        const Glyph* g = glyph(cp);
        if (!g) continue;
        float w = (g->advance + kerning(prev, cp)) * scale;
        if (cp == ' ') {
            lastSpace = at;
            // Width up to, but not including, the space, so a line broken here is aligned without
            // it.
            widthAtSpace = width;
        } else if (width + w > maxWidth && lastSpace != std::string_view::npos) {
            // The space itself belongs to neither line. Without an earlier space on the line there
            // is no break, and the word runs on.
            lines.push_back({lineStart, lastSpace, widthAtSpace});
            lineStart = lastSpace + 1;
            lastSpace = std::string_view::npos;
            // Measure again what moved to the new line.
            width = 0, prev = 0;
            for (size_t j = lineStart; j < at;) {
                uint32_t c = decode(text, j);
                if (const Glyph* h = glyph(c)) width += (h->advance + kerning(prev, c)) * scale, prev = c;
            }
        }
        width += w;
        prev = cp;
    }
    // Always adds the last line, so even empty text has one line and lines.size() - 1 below cannot
    // wrap around.
    lines.push_back({lineStart, text.size(), width});

    const float lineStep = lineHeight() * scale * o.lineSpacing;
    const float blockHeight = (ascent - descent) * scale + lineStep * float(lines.size() - 1);
    float blockWidth = 0;
    for (size_t i = 0; i < lines.size(); ++i) blockWidth = std::max(blockWidth, lines[i].width);
    // With rect.y 0, height 100, a block of 40 and align.y 0.5, top is 0 + 40 + 30 = 70, so the
    // block spans 30 to 70.
    const float top = rect.y + blockHeight + (rect.h - blockHeight) * o.align.y;
    float baseline = top - ascent * scale;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float pen = rect.x + (rect.w - l.width) * o.align.x;
        prev = 0;
        for (size_t i = l.begin; i < l.end;) {
            uint32_t cp = decode(text, i);
            const Glyph* g = glyph(cp);
            if (!g) continue;
            pen += kerning(prev, cp) * scale;
            // Blanks have no sprite: they move the pen but add no quad.
            if (g->sprite)
                out.push_back({g, {pen + g->box.x * scale, baseline + g->box.y * scale, g->box.w * scale, g->box.h * scale}});
            pen += g->advance * scale;
            prev = cp;
        }
        baseline -= lineStep;
    }
    return {blockWidth, blockHeight};
}

}  // namespace zest
