/*
 * Turns each sprite of an art book into an engine sprite with a texture of its own and adds it to
 * the atlas. `addTo` leaves the book as it was, while `moveTo` gives up its pixels along the way.
 */
#include "assets/ArtAtlas.hpp"

#include <cstring>
#include <memory>

#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture2D.hpp"

namespace zest::art {

Texture2D ArtAtlas::toTexture(const Image& image, const std::string& name) {
    Texture2D t(image.width, image.height, name);
    if (!image.empty()) std::memcpy(t.data(), image.pixels.data(), image.pixels.size());
    return t;
}

namespace {

void add(SpriteAtlas& atlas, const ArtSprite& a) {
    Sprite s;
    s.name = a.name;
    s.texture = std::make_shared<const Texture2D>(ArtAtlas::toTexture(a.image, a.name));
    s.rect = {int(a.rect.x), int(a.rect.y), int(a.rect.w), int(a.rect.h)};
    s.pivot = a.pivot;
    s.pixelsPerUnit = a.pixelsPerUnit;
    s.border = {a.border[0], a.border[1], a.border[2], a.border[3]};
    s.later = a.later;
    atlas.add(std::move(s));
}

}  // namespace

void ArtAtlas::moveTo(SpriteAtlas& atlas, ArtBook& book) {
    for (ArtSprite& a : book.sprites) {
        add(atlas, a);
        // Swapping with an empty vector frees the memory, which clear() need not do. Done per
        // sprite, it avoids holding the whole art twice.
        std::vector<uint8_t>().swap(a.image.pixels);
    }
}

void ArtAtlas::addTo(SpriteAtlas& atlas, const ArtBook& book) {
    for (const ArtSprite& a : book.sprites) add(atlas, a);
}

}  // namespace zest::art
