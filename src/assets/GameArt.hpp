#pragma once
// Everything the game draws, made once per process: the art, the fonts, and the atlas that packs
// both (one page, so a frame batches into a few draw calls). `install` hangs the atlas and the fonts
// on a world's render registry; the scene looks sprites up by the names in docs/art.md.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/Art.hpp"
#include "assets/ArtCache.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/render/ScreenPicture.hpp"
#include "engine/render/SpriteAtlas.hpp"

namespace zest {
class World;
}

namespace zest::art {

class GameArt {
public:
    /// Draws, bakes and packs everything (about a tenth of a second). With `later`, the pictures
    /// a start screen does not show are packed blank and drawn by `drawLaterPicture` (or at once,
    /// when a frame is to show one of them first).
    explicit GameArt(bool later = false);
    /// The process's one copy, made on first use.
    static const GameArt& shared();
    /// Before the first `shared()`: makes the process's copy leaving pictures for later. False when
    /// the copy is made already.
    static bool makeSharedLeavingPicturesForLater();
    /// Draws the next picture left for later; false once none is left.
    bool drawNextLater();
    /// `drawNextLater` of the process's copy.
    static bool drawLaterPicture();
    /// Whether pictures are still left for later (`save` then waits).
    bool drawingLater() const { return !later_.empty(); }
    /// A copy made from bytes of `save` instead of drawn; null, saying why in `error`, for bytes
    /// that do not read whole.
    static std::unique_ptr<GameArt> restore(std::span<const uint8_t> saved, std::string& error);
    static std::unique_ptr<GameArt> restore(const ArtCache::Source& saved, size_t total, std::string& error);
    /// Before the first `shared()`: makes the process's copy from bytes of `save` (an earlier run
    /// of the same build), instead of drawing it. False, saying why in `error`, for bytes that do not
    /// read whole, or when the copy is made already; `shared()` then draws the art as usual.
    static bool restoreShared(const ArtCache::Source& saved, size_t total, std::string& error);
    /// Everything drawn, as bytes for `restoreShared` (see ArtCache). Works after the atlas's
    /// pages were freed: the sprites keep their textures.
    std::vector<uint8_t> save() const;
    void save(const ArtCache::Sink& sink) const;
    /// Frees the CPU copy of the shared atlas's pages once the GPU has them (the web build, where
    /// memory counts). Sprites keep their own textures for read-back.
    static void releaseUploadedPixels();

    /// Names, sizes and fruit descriptions; the images' pixels have moved into the sprites' textures.
    const ArtBook& book() const { return book_; }
    const SpriteAtlas& atlas() const { return atlas_; }
    const FontLibrary& fonts() const { return fonts_; }
    const Sprite& sprite(std::string_view name) const { return atlas_.sprite(name); }
    /// The play field's backgrounds drawn again at the screen's resolution (drawn only where a
    /// renderer shows one over the whole screen).
    ScreenPicture& screenPicture() const { return *picture_; }
    /// Sets the world's render registry to draw from this atlas, these fonts and this screen picture.
    void install(World& world) const;

private:
    struct Restoring {};
    explicit GameArt(Restoring) {}
    static GameArt& instance();
    /// Gives each background sprite its drawing at the screen's resolution (once the atlas is packed).
    void coverBackgrounds();
    /// Draws the pictures of `later_[i]` into their sprites and forgets them.
    void drawLater(size_t i);
    std::vector<LaterArt> later_;
    ArtBook book_;
    SpriteAtlas atlas_;
    FontLibrary fonts_;
    std::unique_ptr<ScreenPicture> picture_ = std::make_unique<ScreenPicture>();
};

}  // namespace zest::art
