/*
 * Owns the fonts in a list searched from the front, so the earliest font wins when names repeat.
 */
#include "engine/render/FontLibrary.hpp"

namespace zest {

Font& FontLibrary::add(std::unique_ptr<Font> font) {
    fonts_.push_back(std::move(font));
    // The reference survives later additions, which move only the owning pointers.
    return *fonts_.back();
}

const Font* FontLibrary::find(std::string_view name) const {
    if (fonts_.empty()) return nullptr;
    for (const auto& f : fonts_)
        if (f->name == name) return f.get();
    return fonts_.front().get();
}

}  // namespace zest
