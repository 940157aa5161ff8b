#pragma once
// Sets short texts in the game's fonts as coverage masks, for titles drawn as pictures (the logo,
// banners, combo badges).
#include <string_view>
#include <vector>

#include "assets/FontFace.hpp"

namespace zest::art {

struct TextMask {
    int width = 0, height = 0;
    std::vector<float> coverage;  ///< 0..1, rows bottom to top
};

class Typesetter {
public:
    Typesetter();
    bool ok() const { return title_.ok() && ui_.ok(); }
    const FontFace& title() const { return title_; }
    const FontFace& ui() const { return ui_; }

    /// `text` (one line, ASCII) in `face`, `pixelHeight` tall, with `pad` empty texels around it.
    TextMask set(const FontFace& face, std::string_view text, float pixelHeight, int pad, float tracking = 0) const;

private:
    FontFace title_, ui_;
};

}  // namespace zest::art
