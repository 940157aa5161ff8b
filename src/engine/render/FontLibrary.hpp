#pragma once
// The baked fonts by name. Hangs on the render registry, so the GPU side finds a text's font.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Font.hpp"

namespace zest {

class FontLibrary {
public:
    Font& add(std::unique_ptr<Font> font);
    /// The font of that name; an empty or unknown name gives the first font added (null when none).
    const Font* find(std::string_view name) const;
    size_t size() const { return fonts_.size(); }
    /// The fonts in the order they were added.
    const Font& at(size_t i) const { return *fonts_[i]; }

private:
    std::vector<std::unique_ptr<Font>> fonts_;
};

}  // namespace zest
