#pragma once
// Builders the scene files share for interface pieces drawn from the game's art.
#include <string_view>

#include "engine/core/Math.hpp"

namespace zest {
class GameObject;
class Image;
class Sprite;
}  // namespace zest

namespace zest::scene {

/// The art's sprite of that name (the atlas' fallback sprite, logged once, for an unknown name).
const Sprite* sprite(std::string_view name);
/// An image of the art's sprite `name` on `o`: nine-sliced when `sliced` (panels), else simple and
/// keeping its aspect.
Image& image(GameObject& o, std::string_view name, Color c = Color::white(), bool sliced = false);

}  // namespace zest::scene
