#pragma once
// An RGBA8 picture made by code. Rows run from the bottom up (row 0 is the bottom row), the order
// GL uploads them in, so texel (x, y) counts from the lower-left corner as texture read-back does.
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest::art {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  ///< straight alpha, 4 bytes per texel, bottom row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    Color texel(int x, int y) const {
        const uint8_t* p = at(x, y);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    void setTexel(int x, int y, Color c);
};

}  // namespace zest::art
