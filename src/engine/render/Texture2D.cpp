/*
 * Holds a CPU pixel buffer, bounds access to it and converts between colours and packed pixels.
 * The constructor relies on width_ and height_ being declared before pixels_, so the buffer is
 * sized from the clamped values.
 */
#include "engine/render/Texture2D.hpp"

#include <algorithm>

namespace zest {

namespace {
// Adding 0.5 makes the truncating cast round: 0.5 becomes 127.5, then 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture2D::Texture2D(int width, int height, std::string name, Color fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), name_(std::move(name)),
      pixels_(size_t(width_) * height_, pack(fill)) {}

uint32_t Texture2D::pack(Color c) { return rgba8(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)); }

Color Texture2D::GetPixel(int x, int y) const {
    // Must precede the clamps: a width of 0 would give std::clamp an upper bound of -1, below its
    // lower one.
    if (pixels_.empty()) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return unpack(rawPixel(x, y));
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    setRawPixel(x, y, pack(c));
}

void Texture2D::fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), pack(c)); }

void Texture2D::fillRect(PixelRect r, Color c) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, width_), y1 = std::min(r.y + r.h, height_);
    uint32_t p = pack(c);
    for (int y = y0; y < y1; ++y) std::fill_n(pixels_.begin() + size_t(y) * width_ + x0, std::max(x1 - x0, 0), p);
}

}  // namespace zest
