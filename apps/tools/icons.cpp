// zest-icons DIR: writes the web app's icons (icon-192.png, icon-512.png, and a maskable icon with
// the safe margins) and its screenshot (screenshot-wide.png, 1280 × 720). zest-icons --hicolor DIR: the desktop's icons in the hicolor theme's layout,
// DIR/NxN/apps/zest.png. zest-icons --lettering PAGE: sets the words of the page's elements marked
// data-lettering="title" or "ui" in the game's own fonts, as inline SVG (the page shows them before
// any of the game's code has loaded).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "assets/AppIcon.hpp"
#include "assets/EmbeddedFonts.hpp"
#include "assets/FontFace.hpp"
#include "engine/render/Font.hpp"

namespace {

bool write(const std::string& path, int n, float fruitFraction) {
    std::vector<uint8_t> bytes = zest::art::appIconPixels(n, fruitFraction);
    return stbi_write_png(path.c_str(), n, n, 4, bytes.data(), n * 4) != 0;
}

/// The words as an SVG picture one em tall (ascent to descent), filled with the text's colour and
/// labelled with the words themselves.
std::string lettering(const zest::art::FontFace& face, const std::string& words) {
    constexpr float kHeight = 128;
    std::u32string line;
    for (size_t i = 0; i < words.size();) line += char32_t(zest::Font::decode(words, i));
    float width = 0;
    std::string path = face.svgPath(line, kHeight, width);
    return "<svg class=\"lettering\" role=\"img\" aria-label=\"" + words + "\" viewBox=\"0 0 " +
           std::to_string(long(width + 1)) + " " + std::to_string(long(kHeight)) + "\"><path d=\"" + path +
           "\"/></svg>";
}

/// Replaces the text of every element marked data-lettering="title" or "ui" in the page.
bool letterPage(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string page = buffer.str();
    const zest::art::FontFace title(zest::art::titleFontData()), ui(zest::art::uiFontData());
    if (!title.ok() || !ui.ok()) return false;
    const std::string mark = "data-lettering=\"";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
        size_t kindEnd = page.find('"', at + mark.size());
        size_t open = page.find('>', at);
        size_t close = open == std::string::npos ? open : page.find('<', open);
        if (kindEnd == std::string::npos || close == std::string::npos) return false;
        std::string kind = page.substr(at + mark.size(), kindEnd - at - mark.size());
        if (kind != "title" && kind != "ui") return false;
        std::string words = page.substr(open + 1, close - open - 1);
        page.replace(open + 1, words.size(), lettering(kind == "title" ? title : ui, words));
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << page;
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--lettering") {
        if (letterPage(argv[2])) return 0;
        std::fprintf(stderr, "zest-icons: cannot set the lettering of %s\n", argv[2]);
        return 1;
    }
    const bool hicolor = argc == 3 && std::string(argv[1]) == "--hicolor";
    if (argc != 2 && !hicolor) {
        std::fprintf(stderr, "usage: zest-icons DIR | zest-icons --hicolor DIR | zest-icons --lettering PAGE\n");
        return 2;
    }
    std::string dir = argv[argc - 1];
    bool ok = true;
    if (hicolor) {
        for (int n : {32, 48, 64, 128, 256, 512}) {
            std::string sub = dir + "/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
            std::error_code ec;
            std::filesystem::create_directories(sub, ec);
            ok = ok && !ec && write(sub + "/zest.png", n, 0.82f);
        }
    } else {
        ok = write(dir + "/icon-192.png", 192, 0.82f) && write(dir + "/icon-512.png", 512, 0.82f) &&
             write(dir + "/icon-maskable-512.png", 512, 0.6f);
        std::vector<uint8_t> promo = zest::art::promoPixels(1280, 720);
        ok = ok && stbi_write_png((dir + "/screenshot-wide.png").c_str(), 1280, 720, 4, promo.data(), 1280 * 4) != 0;
    }
    if (!ok) std::fprintf(stderr, "zest-icons: cannot write the icons into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
