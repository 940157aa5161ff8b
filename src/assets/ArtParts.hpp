#pragma once
// Internal to the art: each file draws one family of sprites into the book.
#include <string>

#include "assets/Art.hpp"
#include "assets/Raster.hpp"

namespace zest::art::detail {

void drawFruits(ArtBook& book, bool later);
void drawBackgrounds(ArtBook& book, bool later);
void drawInterface(ArtBook& book);
void drawEffects(ArtBook& book);
void drawBlades(ArtBook& book, bool later);
void drawTitles(ArtBook& book, const Typesetter& type, bool later);

/// A sprite whose image is the whole canvas.
ArtSprite sprite(std::string name, const Raster& r, float pixelsPerUnit = 100.0f);
/// A sprite of width × height transparent texels, its picture to be drawn later.
ArtSprite blank(std::string name, int width, int height, float pixelsPerUnit = 100.0f);
/// Puts `blank` into the book, to be drawn by `draw` later (see LaterArt).
void leaveForLater(ArtBook& book, std::vector<ArtSprite> blank, std::function<std::vector<ArtSprite>()> draw);
/// A nine-slice sprite with the same border on every side.
ArtSprite sliced(std::string name, const Raster& r, float border);

struct Vec3 {
    float x = 0, y = 0, z = 1;
};

/// Lighting of a rounded surface: albedo under a key light from the upper left, a soft fill,
/// a specular spot and a rim.
Color lit(Color albedo, Vec3 n, float gloss);

}  // namespace zest::art::detail
