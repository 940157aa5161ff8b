#pragma once
// A text label: exactly the string it is given, drawn in a baked font within its rectangle, aligned to
// one of nine places, optionally with an outline and a drop shadow. Texts take no pointers unless
// `raycastTarget` is switched on.
#include <string>

#include "engine/ui/Graphic.hpp"
#include "engine/ui/TextAnchor.hpp"

namespace zest {

class Text final : public Graphic {
    ZEST_COMPONENT(Text)
public:
    struct Effect {
        bool enabled = false;
        Color color{0, 0, 0, 0.5f};
        Vec2 distance{1, -1};  ///< canvas units
    };

    std::string text;
    std::string font;  ///< a baked font's name; empty for the default font
    int fontSize = 36;  ///< canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    /// Break lines at the rectangle's width; otherwise lines run on.
    bool wrap = true;
    Effect outline;
    Effect shadow;

    Text() { raycastTarget = false; }
    Text(const Text&) = default;
};

}  // namespace zest
