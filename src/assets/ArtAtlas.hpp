#pragma once
// Hands the art to the engine: every sprite of an ArtBook, with its own texture, into a SpriteAtlas.
#include "assets/Art.hpp"

namespace zest {
class SpriteAtlas;
class Texture2D;
}

namespace zest::art {

class ArtAtlas {
public:
    /// Adds every sprite of `book` (not yet packed: call `atlas.pack()` once everything is in).
    static void addTo(SpriteAtlas& atlas, const ArtBook& book);
    /// The same, freeing each image of `book` once its texture is made (names and sizes stay).
    static void moveTo(SpriteAtlas& atlas, ArtBook& book);
    /// The image as an engine texture (same texels, same bottom-up order).
    static Texture2D toTexture(const Image& image, const std::string& name);
};

}  // namespace zest::art
