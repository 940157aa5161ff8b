// zest-icons DIR: writes the web app's icons (icon-192.png, icon-512.png, and a maskable icon with
// the safe margins) and its screenshot (screenshot-wide.png, 1280 × 720). zest-icons --hicolor DIR: the desktop's icons in the hicolor theme's layout,
// DIR/NxN/apps/zest.png.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "assets/AppIcon.hpp"

namespace {

bool write(const std::string& path, int n, float fruitFraction) {
    std::vector<uint8_t> bytes = zest::art::appIconPixels(n, fruitFraction);
    return stbi_write_png(path.c_str(), n, n, 4, bytes.data(), n * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool hicolor = argc == 3 && std::string(argv[1]) == "--hicolor";
    if (argc != 2 && !hicolor) {
        std::fprintf(stderr, "usage: zest-icons DIR | zest-icons --hicolor DIR\n");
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
