// Start-up speed work must not change a single pixel or sample: every sprite of the art book,
// every atlas page (art, titles and font glyphs as packed) and every synthesized clip and music
// loop is hashed, and the hashes are the ones recorded before that work began. The art is drawn
// with fast floating-point rules, so its last bits follow the optimiser: the hashes are those of the
// release build, and other builds (debug, sanitizers) skip the comparison. When the art or a sound
// changes on purpose, the failure prints the new hash to record here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/GameArt.hpp"
#include "assets/SoundLibrary.hpp"
#include "engine/render/Texture2D.hpp"

using namespace zest;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEST_HASH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZEST_HASH_SANITIZED 1
#endif

namespace {

#if defined(NDEBUG) && !defined(ZEST_HASH_SANITIZED)
constexpr bool kReleaseBuild = true;
#else
constexpr bool kReleaseBuild = false;
#endif

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void text(const std::string& s) { bytes(s.data(), s.size() + 1); }
};

std::string hex(uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

uint64_t hashClips(const std::vector<AudioClipRef>& clips) {
    Fnv f;
    for (const AudioClipRef& c : clips) {
        f.text(c->name);
        f.bytes(c->samples.data(), c->samples.size() * sizeof(float));
    }
    return f.h;
}

}  // namespace

TEST(OutputHash, EverySpriteAndAtlasPageIsAsRecorded) {
    if (!kReleaseBuild) GTEST_SKIP() << "the recorded hashes are those of the release build";
    const art::GameArt& art = art::GameArt::shared();
    Fnv sprites;
    // Each drawn image as its sprite's texture holds it (the same texels, in the same order).
    for (const art::ArtSprite& s : art.book().sprites) {
        const Texture2D& t = *art.sprite(s.name).texture;
        const int width = t.width(), height = t.height();
        sprites.text(s.name);
        sprites.bytes(&width, sizeof width);
        sprites.bytes(&height, sizeof height);
        sprites.bytes(t.data(), t.pixels().size() * sizeof(uint32_t));
    }
    Fnv pages;
    for (size_t i = 0; i < art.atlas().pageCount(); ++i) {
        const Texture2D& t = art.atlas().page(i);
        pages.bytes(t.data(), t.pixels().size() * sizeof(uint32_t));
    }
    EXPECT_EQ(hex(sprites.h), "76a7c6468e43186d");
    EXPECT_EQ(hex(pages.h), "6f849ae0ed73228d");
}

TEST(OutputHash, EveryClipAndMusicLoopIsAsRecorded) {
    if (!kReleaseBuild) GTEST_SKIP() << "the recorded hashes are those of the release build";
    EXPECT_EQ(hex(hashClips(synthesizeSoundClips())), "56c9c970d8335b03");
    EXPECT_EQ(hex(hashClips(synthesizeMusic())), "36aa8433f3cad4cf");
}
