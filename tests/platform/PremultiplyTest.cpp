// Straight alpha to premultiplied, as the GPU side is handed the art: every colour byte at every
// alpha is the rounded product, the short ways for clear and opaque pixels included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/Premultiply.hpp"

TEST(Premultiply, EveryColourAtEveryAlphaIsTheRoundedProduct) {
    std::vector<uint8_t> from, to;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) from.insert(from.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)});
    to.resize(from.size(), 0xAB);
    zest::premultiply(from.data(), to.data(), from.size());
    for (size_t p = 0; p < from.size(); p += 4) {
        const unsigned a = from[p + 3];
        for (size_t k = 0; k < 3; ++k)
            ASSERT_EQ(to[p + k], (from[p + k] * a + 127) / 255) << "colour " << int(from[p + k]) << " alpha " << a;
        ASSERT_EQ(to[p + 3], a);
    }
}
