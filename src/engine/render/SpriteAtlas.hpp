#pragma once
// Every sprite of the game, packed into one (or a few) RGBA pages for the GPU.
//
// Sprites are added with their own source textures, then `pack` places each sprite's rectangle on a
// page with a skyline bottom-left packer (tallest first), copies its pixels, extrudes its edge texels
// by `extrude` pixels so filtering never samples a neighbour, and leaves `padding` transparent pixels
// between cells. Each page is trimmed to the power-of-two height it needs. Sprites handed out stay at
// the same address for the atlas's life, so renderers may keep plain pointers to them; adding sprites
// after a pack needs another pack (which bumps `version`, telling the GPU side to upload again).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "engine/render/Texture2D.hpp"

namespace zest {

class Log;

struct AtlasSettings {
    int pageSize = 2048;  ///< width and largest height of a page, in pixels
    int padding = 2;      ///< transparent pixels between neighbouring cells
    int extrude = 1;      ///< edge texels repeated outwards around each sprite
};

class SpriteAtlas {
public:
    /// Name of the built-in magenta sprite returned for unknown names.
    static constexpr const char* kFallbackName = "(missing)";

    SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    /// Where unknown names and packing problems are reported (may be null).
    void setLog(Log* log) { log_ = log; }

    /// Adds a sprite (its name must be new; a repeated name is reported and the first one kept). The
    /// rectangle is clipped to the texture. Returns the stored sprite.
    const Sprite& add(Sprite sprite);
    /// Adds a sprite covering the whole texture.
    const Sprite& add(std::string name, std::shared_ptr<const Texture2D> texture, Vec2 pivot = {0.5f, 0.5f},
                      float pixelsPerUnit = 100);

    /// Packs every sprite; false (with a log line) when a sprite is larger than a page: that sprite
    /// stays unpacked and draws as nothing.
    bool pack(const AtlasSettings& settings = {});

    /// The sprite of that name, or the magenta fallback (reported once per unknown name).
    const Sprite& sprite(std::string_view name) const;
    /// The sprite of that name, or null; reports nothing.
    const Sprite* find(std::string_view name) const;
    const Sprite& fallback() const { return *sprites_.front(); }

    size_t spriteCount() const { return sprites_.size(); }
    const Sprite& spriteAt(size_t i) const { return *sprites_[i]; }
    size_t pageCount() const { return pages_.size(); }
    /// Frees the pages' pixels once the GPU holds them (their count and the version stay, so the
    /// pages are not uploaded again). Sprites keep their own textures for read-back.
    void releasePagePixels() {
        for (auto& p : pages_) p->releasePixels();
    }
    const Texture2D& page(size_t i) const { return *pages_[i]; }
    /// Raised by every pack.
    uint32_t version() const { return version_; }

    // Pictures drawn after the pack: a sprite added with a blank texture of its final size and
    // marked `later` keeps its place on the page; `redraw` gives it its picture, and the GPU side
    // sends that sprite's cell alone (`redrawn`, `cell`).
    /// Who draws a `later` sprite (and hands it to `redraw`) when it must be shown at once.
    void setDrawLater(std::function<void(const Sprite&)> draw) { drawLater_ = std::move(draw); }
    /// Draws `sprite` now if it is still waiting for its picture; nothing otherwise.
    void drawNow(const Sprite& sprite) const {
        if (sprite.later && drawLater_) drawLater_(sprite);
    }
    /// Gives a packed sprite its picture (of the size it was packed at), also on a page whose
    /// pixels are still on the CPU.
    void redraw(const Sprite& sprite, std::shared_ptr<const Texture2D> texture);
    /// Indices (for `spriteAt`) of the sprites redrawn since the last pack, in their order.
    const std::vector<size_t>& redrawn() const { return redrawn_; }
    /// The cell `sprite` fills on its page (its rectangle with the edges extruded, as `pack` lays
    /// it), and the cell's lower-left corner on the page in `x`, `y`.
    Texture2D cell(const Sprite& sprite, int& x, int& y) const;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::unique_ptr<Sprite>> sprites_;  // [0] is the fallback
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;
    mutable std::unordered_set<std::string, NameHash, std::equal_to<>> reported_;
    std::vector<std::unique_ptr<Texture2D>> pages_;
    std::vector<PixelRect> cells_;  // of each sprite: where its cell lies on its page (by the last pack)
    std::vector<size_t> redrawn_;
    std::function<void(const Sprite&)> drawLater_;
    int extrude_ = 0;
    Log* log_ = nullptr;
    uint32_t version_ = 0;
};

}  // namespace zest
