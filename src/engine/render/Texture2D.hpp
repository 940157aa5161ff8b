#pragma once
// A texture kept on the CPU: RGBA8 pixels, row 0 at the bottom (as GL samples it), so GetPixel(0, 0)
// is the lower-left texel. Each pixel is stored as the four bytes R, G, B, A in memory order, which
// lets the GPU backend upload `data()` as it is.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

static_assert(std::endian::native == std::endian::little, "pixel packing assumes a little-endian target");

/// A rectangle of whole pixels: lower-left corner and size.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
};

class Texture2D {
public:
    Texture2D() = default;
    Texture2D(int width, int height, std::string name = {}, Color fill = Color::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    /// The texel at (x, y) counted from the lower-left corner; coordinates outside are clamped to
    /// the edge. An empty texture reads as transparent black.
    Color GetPixel(int x, int y) const;
    /// Writes a texel; writes outside the texture are ignored.
    void SetPixel(int x, int y, Color c);
    uint32_t rawPixel(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    void setRawPixel(int x, int y, uint32_t rgba) { pixels_[size_t(y) * width_ + x] = rgba; }
    void fill(Color c);
    /// Fills the part of `r` that lies inside the texture.
    void fillRect(PixelRect r, Color c);

    /// Rows bottom-up, width × height pixels of bytes R, G, B, A.
    const uint32_t* data() const { return pixels_.data(); }
    uint32_t* data() { return pixels_.data(); }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    /// Frees the pixels (the GPU has its copy): the texture becomes empty, 0 × 0.
    void releasePixels() {
        std::vector<uint32_t>().swap(pixels_);
        width_ = height_ = 0;
    }

    /// Packs bytes into one stored pixel.
    static constexpr uint32_t rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    /// Packs a colour (clamped to 0..1, rounded to the nearest byte).
    static uint32_t pack(Color c);
    static constexpr Color unpack(uint32_t p) {
        return {float(p & 255) / 255.0f, float((p >> 8) & 255) / 255.0f, float((p >> 16) & 255) / 255.0f,
                float(p >> 24) / 255.0f};
    }

private:
    int width_ = 0, height_ = 0;
    std::string name_;
    std::vector<uint32_t> pixels_;
};

}  // namespace zest
