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
#include <utility>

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


/// Hashes of every sprite's texture and of every atlas page of `art`.
std::pair<std::string, std::string> artHashes(const art::GameArt& art) {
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
    return {hex(sprites.h), hex(pages.h)};
}

}  // namespace

TEST(OutputHash, EverySpriteAndAtlasPageIsAsRecorded) {
    if (!kReleaseBuild) GTEST_SKIP() << "the recorded hashes are those of the release build";
    const auto [sprites, pages] = artHashes(art::GameArt::shared());
    EXPECT_EQ(sprites, "76a7c6468e43186d");
    EXPECT_EQ(pages, "6f849ae0ed73228d");
}

// Art that leaves pictures for later packs them blank in their places, and drawn later (one asked
// for by a frame at once, the rest a picture at a time) ends as the art drawn all at once.
TEST(OutputHash, PicturesDrawnLaterEndAsTheArtDrawnAtOnce) {
    art::GameArt later(true);
    ASSERT_TRUE(later.drawingLater());
    const art::GameArt& whole = art::GameArt::shared();
    const Sprite& apple = later.sprite("fruit_apple");
    EXPECT_TRUE(apple.later);
    EXPECT_TRUE(later.sprite("bg_wood").later);
    EXPECT_TRUE(later.sprite("blade_icon_2").later);
    EXPECT_TRUE(later.sprite("title_game_over").later);
    EXPECT_FALSE(later.sprite("fruit_pomegranate").later) << "the start screen's fruit is drawn at once";
    EXPECT_FALSE(later.sprite("logo").later) << "and its logo";
    // Play reads a fruit's juice from texel (5, 5): it is there before the picture.
    EXPECT_EQ(Texture2D::pack(apple.texel(5, 5)), Texture2D::pack(whole.sprite("fruit_apple").texel(5, 5)));
    EXPECT_EQ(apple.uv, whole.sprite("fruit_apple").uv) << "packed in the place it has in the art drawn at once";

    later.atlas().drawNow(later.sprite("bg_night"));
    EXPECT_FALSE(later.sprite("bg_night").later);
    EXPECT_TRUE(later.sprite("bg_wood").later) << "only the pictures asked for are drawn at once";
    ASSERT_EQ(later.atlas().redrawn().size(), 1u);
    int x = -1, y = -1;
    const Texture2D cell = later.atlas().cell(later.sprite("bg_night"), x, y);
    const Texture2D& page = whole.atlas().page(size_t(later.sprite("bg_night").atlasPage));
    ASSERT_GT(cell.width(), 0);
    for (int row = 0; row < cell.height(); ++row)  // the cell as the page drawn at once holds it
        ASSERT_EQ(std::memcmp(cell.data() + size_t(row) * size_t(cell.width()),
                              page.data() + size_t(y + row) * size_t(page.width()) + size_t(x),
                              size_t(cell.width()) * sizeof(uint32_t)), 0) << "row " << row;

    while (later.drawNextLater()) {
    }
    EXPECT_FALSE(later.drawingLater());
    EXPECT_EQ(later.atlas().redrawn().size(), 55u)
        << "the 33 sprites of 11 fruits, 6 backgrounds, 6 blade icons and 10 banners, each once";
    EXPECT_EQ(artHashes(later), artHashes(whole));
}

TEST(OutputHash, EveryClipAndMusicLoopIsAsRecorded) {
    if (!kReleaseBuild) GTEST_SKIP() << "the recorded hashes are those of the release build";
    EXPECT_EQ(hex(hashClips(synthesizeSoundClips())), "56c9c970d8335b03");
    EXPECT_EQ(hex(hashClips(synthesizeMusic())), "36aa8433f3cad4cf");
}
