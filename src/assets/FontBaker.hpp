#pragma once
// Bakes the game's fonts: every glyph of a face as a signed-distance sprite added to the sprite
// atlas (so text and sprites share one texture and batch together), with the metrics and kerning
// that text layout needs. One bake size serves every text size: the renderer thresholds the
// distance, which also gives outlines and soft shadows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/FontFace.hpp"

namespace zest {
class Font;
class FontLibrary;
class SpriteAtlas;
}  // namespace zest

namespace zest::art {

struct FontBakeSettings {
    float bakeSize = 48;  ///< texels from ascent to descent
    int spread = 6;       ///< texels of distance kept either side of the outline
    bool plainZero = true;  ///< the zero drawn without a dot or slash inside it
};

class FontBaker {
public:
    /// Names of the game's fonts: the interface and numbers, and titles.
    static constexpr const char* kUi = "ui";
    static constexpr const char* kTitle = "title";

    /// The characters baked: printable ASCII, a few signs and the letters of the game's languages.
    static std::vector<uint32_t> characters();
    /// Glyphs of printable ASCII (and a few signs) of `face`, as sprites named "<name>:<code point>".
    static std::unique_ptr<Font> bake(const FontFace& face, std::string name, SpriteAtlas& atlas,
                                      const FontBakeSettings& settings = {});
    /// Both game fonts into `fonts` ("ui" first: the default) and their glyphs into `atlas`.
    static void bakeGameFonts(FontLibrary& fonts, SpriteAtlas& atlas);
};

}  // namespace zest::art
