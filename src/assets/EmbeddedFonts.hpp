#pragma once
// The font files copied into the binary at build time (cmake/EmbedFonts.cmake): Leckerli One for
// titles and Dosis ExtraBold for the interface and numbers, both under the SIL Open Font License.
#include <cstddef>

namespace zest::art {

struct EmbeddedFont {
    const unsigned char* data;
    size_t size;
};

EmbeddedFont titleFontData();
EmbeddedFont uiFontData();

}  // namespace zest::art
