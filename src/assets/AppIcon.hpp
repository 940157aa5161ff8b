#pragma once
// The game's icon, drawn from its own art: the start fruit over the wooden background. The web app's
// icons, the desktop's hicolor icons and the window's icon are all this picture.
#include <cstdint>
#include <vector>

namespace zest::art {

/// An `n` × `n` icon as RGBA bytes, top row first, opaque; the fruit spans `fruitFraction` of its
/// width (0.82 for an ordinary icon, 0.6 for a maskable one with its safe margins).
std::vector<uint8_t> appIconPixels(int n, float fruitFraction = 0.82f);

/// A `w` × `h` picture of the game for stores and install prompts (the web app's screenshot): fruits
/// and a bomb flying around the title over the wood, RGBA bytes, top row first.
std::vector<uint8_t> promoPixels(int w, int h);

}  // namespace zest::art
