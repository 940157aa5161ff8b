#pragma once
// Builders the scene files share for interface pieces drawn from the game's art.
#include <string>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/ui/TextAnchor.hpp"

namespace zest {
class GameObject;
class Image;
class Sprite;
class Text;
class World;
}  // namespace zest

namespace zest::scene {

/// The art's sprite of that name (the atlas' fallback sprite, logged once, for an unknown name).
const Sprite* sprite(std::string_view name);
/// An image of the art's sprite `name` on `o`: nine-sliced when `sliced` (panels), else simple and
/// keeping its aspect.
Image& image(GameObject& o, std::string_view name, Color c = Color::white(), bool sliced = false);

/// The interface's colours: titles and captions on the panels, amounts of coins and scores.
inline constexpr Color kCream{1.0f, 0.97f, 0.9f, 1};
inline constexpr Color kGold{1, 0.9f, 0.3f, 1};

/// How a piece of the interface is made: switched on, switched off (its controller shows it), or as
/// part of a template (made live only in copies).
enum class Made { Active, Inactive, Template };

/// An interface object with a rect transform under `parent`.
GameObject& node(World& w, const char* name, GameObject& parent, Made made = Made::Active);
/// Point anchors at `anchor` (the pivot there too), `pos` from it.
GameObject& placed(World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size,
                   Made made = Made::Active);

/// How a text is drawn: a dark outline and a drop shadow `outline` and `shadow` canvas units off
/// (none when `outline` is 0), and whether it wraps at its rectangle's width.
struct TextLook {
    float outline = 0;
    float shadow = 0;
    bool wrap = true;
};
/// The game's captions: outlined and shadowed for the busy play field behind them.
inline constexpr TextLook kCaptionText{3, 5};
/// Text on a quiet panel.
inline constexpr TextLook kPlainText{};

/// A text on `o`. A text of the interface's tables is shown in the language in use and relabelled
/// when the language changes.
Text& text(GameObject& o, std::string s, int size, const char* font, Color c, TextAnchor align,
           TextLook look = kCaptionText);

}  // namespace zest::scene
