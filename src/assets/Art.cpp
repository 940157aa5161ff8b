/*
 * Builds the art book by handing one `ArtBook` to the drawing passes in turn; the titles are drawn
 * only when there is a typesetter. The helpers below make sprites whose drawn rect spans their
 * whole image, put blank ones in the book with their drawing postponed, and shade a colour for a
 * surface direction.
 */
#include "assets/Art.hpp"

#include "assets/ArtParts.hpp"

namespace zest::art {

// The result points into `sprites`, so it must not be kept while sprites are still being added.
const ArtSprite* ArtBook::find(std::string_view name) const {
    for (const ArtSprite& s : sprites)
        if (s.name == name) return &s;
    return nullptr;
}

ArtBook Art::generate(const Typesetter* type, bool later) {
    ArtBook book;
    book.sprites.reserve(160);
    detail::drawFruits(book, later);
    detail::drawEffects(book);
    detail::drawBlades(book, later);
    detail::drawInterface(book);
    detail::drawBackgrounds(book, later);
    if (type) detail::drawTitles(book, *type, later);
    return book;
}

namespace detail {

ArtSprite blank(std::string name, int width, int height, float pixelsPerUnit) {
    ArtSprite s;
    s.name = std::move(name);
    s.image = Image(width, height);
    s.rect = {0, 0, float(width), float(height)};
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

// The blanks join the book at once, so they can be found by name and keep their place; the
// `LaterArt` holds just their names and the function that draws them.
void leaveForLater(ArtBook& book, std::vector<ArtSprite> blank, std::function<std::vector<ArtSprite>()> draw) {
    LaterArt later{{}, std::move(draw)};
    for (ArtSprite& s : blank) {
        s.later = true;
        later.sprites.push_back(s.name);
        book.sprites.push_back(std::move(s));
    }
    book.later.push_back(std::move(later));
}

ArtSprite sprite(std::string name, const Raster& r, float pixelsPerUnit) {
    ArtSprite s;
    s.name = std::move(name);
    s.image = r.toImage();
    s.rect = {0, 0, float(r.width()), float(r.height())};
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

ArtSprite sliced(std::string name, const Raster& r, float border) {
    ArtSprite s = sprite(std::move(name), r);
    s.border = {border, border, border, border};
    return s;
}

// Expects `n` of unit length. Facing the viewer, (0, 0, 1), diffuse is 0.62 and k about 0.87,
// there is no rim, and the highlight is 0.9 to the 32nd, about 0.03, times `gloss`.
Color lit(Color albedo, Vec3 n, float gloss) {
    // Key light from the upper left and in front; the half vector for a viewer straight ahead.
    const Vec3 L{-0.48f, 0.62f, 0.62f};
    const Vec3 H{-0.26f, 0.34f, 0.90f};
    float diffuse = std::max(0.0f, n.x * L.x + n.y * L.y + n.z * L.z);
    float highlight = std::max(0.0f, n.x * H.x + n.y * H.y + n.z * H.z);
    for (int i = 0; i < 5; ++i) highlight *= highlight;  // a tight spot: the 32nd power
    highlight *= gloss;
    float edge = 1.0f - std::max(n.z, 0.0f);
    float rim = edge * edge * edge * 0.25f;
    float k = 0.42f + 0.72f * diffuse;
    Color c{albedo.r * k + highlight + rim * 0.5f, albedo.g * k + highlight + rim * 0.45f,
            albedo.b * k + highlight + rim * 0.6f, albedo.a};
    c.r = std::min(c.r, 1.0f), c.g = std::min(c.g, 1.0f), c.b = std::min(c.b, 1.0f);
    return c;
}

}  // namespace detail
}  // namespace zest::art
