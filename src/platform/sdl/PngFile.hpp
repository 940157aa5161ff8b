#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zest {

/// Writes RGBA8 pixels (top row first) as a PNG file; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace zest
