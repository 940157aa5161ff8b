#pragma once
// The drawn art as bytes, so a later run can take it back instead of drawing it again (the web
// build keeps it in the browser, keyed by the build). What comes back is exactly what was drawn:
// every sprite with its own texture, in the atlas's order, the art book's names and sizes, and the
// baked fonts' metrics, glyphs and kerning. Bytes that do not read whole give nothing.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "assets/Art.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/render/SpriteAtlas.hpp"

namespace zest::art {

class ArtCache {
public:
    /// Takes the bytes in pieces (the textures' pixels as they are, without a copy of the whole).
    using Sink = std::function<void(const uint8_t*, size_t)>;
    /// Copies the next bytes, up to the count asked for; returns how many it copied.
    using Source = std::function<size_t(uint8_t*, size_t)>;

    /// The book (its pixels already moved into the atlas), every sprite of the atlas but its
    /// fallback, and the fonts drawing from it; a check of the whole comes last.
    static void write(const ArtBook& book, const SpriteAtlas& atlas, const FontLibrary& fonts, const Sink& sink);
    static std::vector<uint8_t> write(const ArtBook& book, const SpriteAtlas& atlas, const FontLibrary& fonts);
    /// Fills an empty book, atlas (sprites added, not packed) and font library from `total` bytes
    /// of `source`; false, with `error` saying why, for bytes of another format, cut short or
    /// damaged (then what was filled must be thrown away).
    static bool read(const Source& source, size_t total, ArtBook& book, SpriteAtlas& atlas, FontLibrary& fonts,
                     std::string& error);
    static bool read(std::span<const uint8_t> bytes, ArtBook& book, SpriteAtlas& atlas, FontLibrary& fonts,
                     std::string& error);
};

}  // namespace zest::art
