#include "assets/FontBaker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/DistanceField.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/render/SpriteAtlas.hpp"

namespace zest::art {

// Printable ASCII, a few signs the interface uses and the letters of its languages. The embedded
// fonts are cut down to these (cmake/EmbedFonts.cmake lists the same).
std::vector<uint32_t> FontBaker::characters() {
    std::vector<uint32_t> set;
    for (uint32_t c = 32; c < 127; ++c) set.push_back(c);
    for (uint32_t c : {0x00D7u, 0x2022u, 0x2026u, 0x00A9u}) set.push_back(c);  // × • … ©
    // The German table: ä ö ü Ä Ö Ü ß.
    for (uint32_t c : {0x00E4u, 0x00F6u, 0x00FCu, 0x00C4u, 0x00D6u, 0x00DCu, 0x00DFu}) set.push_back(c);
    return set;
}

std::unique_ptr<Font> FontBaker::bake(const FontFace& face, std::string name, SpriteAtlas& atlas,
                                      const FontBakeSettings& settings) {
    auto font = std::make_unique<Font>();
    font->name = name;
    font->bakeSize = settings.bakeSize;
    font->spread = float(settings.spread);
    face.verticalMetrics(settings.bakeSize, font->ascent, font->descent, font->lineGap);
    const int pad = settings.spread + 1;
    const float range = 2.0f * float(settings.spread);

    std::vector<uint32_t> chars = characters();
    for (uint32_t cp : chars) {
        if (!face.hasGlyph(cp) && cp != ' ') continue;
        // The zero without the dot some faces set in it (its third outline): a plain oval reads
        // better in big scores and counts.
        GlyphBitmap bm = face.glyph(cp, settings.bakeSize, pad, cp == '0' && settings.plainZero ? 2 : 0);
        Glyph g;
        g.codepoint = cp;
        g.advance = bm.advance;
        bool blank = std::all_of(bm.coverage.begin(), bm.coverage.end(), [](float c) { return c <= 0.0f; });
        if (!blank) {
            std::vector<float> d = signedDistance(bm.coverage, bm.width, bm.height);
            auto tex = std::make_shared<Texture2D>(bm.width, bm.height, name + ":" + std::to_string(cp));
            for (int y = 0; y < bm.height; ++y)
                for (int x = 0; x < bm.width; ++x) {
                    float a = std::clamp(0.5f - d[size_t(y) * size_t(bm.width) + size_t(x)] / range, 0.0f, 1.0f);
                    tex->setRawPixel(x, y, Texture2D::rgba8(255, 255, 255, uint8_t(a * 255.0f + 0.5f)));
                }
            g.box = {float(bm.left), float(bm.bottom), float(bm.width), float(bm.height)};
            g.sprite = &atlas.add(tex->name(), tex, {0, 0}, 100);
        }
        font->addGlyph(g);
    }
    // Kerning between letters, digits and the common signs next to them.
    std::vector<std::pair<uint32_t, int>> kerned;
    for (uint32_t cp : chars)
        if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
            std::strchr(".,:!?'-+", int(cp)))
            kerned.push_back({cp, face.glyphIndex(cp)});
    for (auto [a, ia] : kerned)
        for (auto [b, ib] : kerned) font->addKerning(a, b, face.kerningByIndex(ia, ib, settings.bakeSize));
    return font;
}

void FontBaker::bakeGameFonts(FontLibrary& fonts, SpriteAtlas& atlas) {
    FontFace ui(uiFontData()), title(titleFontData());
    if (ui.ok()) fonts.add(bake(ui, kUi, atlas));
    if (title.ok()) fonts.add(bake(title, kTitle, atlas));
}

}  // namespace zest::art
