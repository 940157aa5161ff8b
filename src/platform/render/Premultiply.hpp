#pragma once
// RGBA8 pixels with straight alpha to premultiplied, as the GPU side blends them: each colour byte
// becomes round(c × a / 255). Clear and opaque pixels (most of the art) take a short way.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zest {

/// `bytes` bytes (whole pixels) of `from` into `to`, premultiplied.
inline void premultiply(const uint8_t* from, uint8_t* to, size_t bytes) {
    for (size_t p = 0; p < bytes; p += 4) {
        const unsigned a = from[p + 3];
        if (a == 255) {
            std::memcpy(to + p, from + p, 4);
            continue;
        }
        if (a == 0) {
            std::memset(to + p, 0, 4);
            continue;
        }
        for (size_t k = 0; k < 3; ++k) {
            const unsigned t = from[p + k] * a + 128;  // round(t / 255) without a division
            to[p + k] = uint8_t((t + (t >> 8)) >> 8);
        }
        to[p + 3] = uint8_t(a);
    }
}

}  // namespace zest
