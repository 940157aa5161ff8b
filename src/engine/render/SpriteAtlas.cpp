/*
 * Stores sprites under unique names, lays them out on pages and copies their pixels there with
 * repeated edges. One index ties `sprites_`, `byName_` and `cells_` together, so sprites are
 * appended and their order is left alone. `pack` first chooses a place for each sprite, then
 * creates the pages at the size used and fills them. `redraw` and `cell` rely on the cells and the
 * extrusion width saved by the last `pack`, and go through the same `blit`, so a picture delivered
 * later lands exactly as a packed one would.
 */
#include "engine/render/SpriteAtlas.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.hpp"

namespace zest {

namespace {

/// Skyline bottom-left packer for one page: the skyline is a list of segments, each the top of the
/// cells below it; a new cell goes where its top ends lowest (leftmost on ties).
class Skyline {
public:
    // The segments stay sorted by x and cover the page's width without gaps; `place` and `insert`
    // both depend on that.
    Skyline(int width, int height) : width_(width), height_(height) { segs_.push_back({0, 0, width}); }

    // Tries the left end of each segment as the cell's left edge. On a page 10 wide holding a 4 x
    // 3 cell at the left, a 5 x 2 cell would top out at 5 from x = 0 but at 2 from x = 4, so it
    // goes to (4, 0). On failure the skyline and the outputs are unchanged.
    bool place(int w, int h, int& outX, int& outY) {
        int bestTop = height_ + 1, bestX = 0, bestY = 0;
        size_t bestIndex = segs_.size();
        for (size_t i = 0; i < segs_.size(); ++i) {
            int x = segs_[i].x;
            // Later segments start further right, so none of them can fit either.
            if (x + w > width_) break;
            int y = 0;
            // The cell rests on the highest segment beneath it; lower room it bridges is lost to
            // later cells.
            for (size_t j = i; j < segs_.size() && segs_[j].x < x + w; ++j) y = std::max(y, segs_[j].y);
            if (y + h > height_) continue;
            if (y + h < bestTop) {
                bestTop = y + h;
                bestX = x;
                bestY = y;
                bestIndex = i;
            }
        }
        if (bestIndex == segs_.size()) return false;
        insert(bestIndex, bestX, bestY + h, w);
        outX = bestX;
        outY = bestY;
        usedWidth_ = std::max(usedWidth_, bestX + w);
        usedHeight_ = std::max(usedHeight_, bestY + h);
        return true;
    }
    int usedWidth() const { return usedWidth_; }
    int usedHeight() const { return usedHeight_; }

private:
    struct Seg {
        int x, y, w;
    };
    // Puts the new top in front of the segments it covers, then removes or shortens those. In the
    // example at `place`, the floor from x = 4, 6 wide, shrinks to start at x = 9 with width 1.
    void insert(size_t i, int x, int top, int w) {
        segs_.insert(segs_.begin() + i, Seg{x, top, w});
        size_t j = i + 1;
        while (j < segs_.size() && segs_[j].x < x + w) {
            int overlap = x + w - segs_[j].x;
            if (segs_[j].w <= overlap) {
                segs_.erase(segs_.begin() + j);
            } else {
                segs_[j].x += overlap;
                segs_[j].w -= overlap;
                break;
            }
        }
        for (size_t k = 0; k + 1 < segs_.size();) {  // merge neighbours of equal height
            if (segs_[k].y == segs_[k + 1].y) {
                segs_[k].w += segs_[k + 1].w;
                segs_.erase(segs_.begin() + k + 1);
            } else {
                ++k;
            }
        }
    }
    int width_, height_;
    int usedWidth_ = 0, usedHeight_ = 0;
    std::vector<Seg> segs_;
};

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Clamps both corners rather than the size, so a rectangle from x = -3 with width 10 becomes x = 0
// with width 7. One wholly outside, or without a texture, comes out empty and is passed over by
// `pack`.
PixelRect clipTo(PixelRect r, const Texture2D* t) {
    if (!t) return {};
    int x0 = std::clamp(r.x, 0, t->width()), y0 = std::clamp(r.y, 0, t->height());
    int x1 = std::clamp(r.x + r.w, 0, t->width()), y1 = std::clamp(r.y + r.h, 0, t->height());
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

/// Copies the sprite's pixels to (x, y) of the page and repeats its edge texels `ex` pixels outwards.
void blit(Texture2D& page, const Sprite& s, int x, int y, int ex) {
    // Needs a texture, a non-empty rectangle inside it, and room on the page for the rectangle
    // plus `ex` on each side.
    const Texture2D& src = *s.texture;
    const PixelRect r = s.rect;
    uint32_t* dst = page.data();
    const int pw = page.width();
    for (int row = 0; row < r.h; ++row) {
        uint32_t* line = dst + size_t(y + ex + row) * pw + x;
        std::memcpy(line + ex, src.data() + size_t(r.y + row) * src.width() + r.x, size_t(r.w) * sizeof(uint32_t));
        for (int e = 0; e < ex; ++e) {
            line[e] = line[ex];
            line[ex + r.w + e] = line[ex + r.w - 1];
        }
    }
    const size_t cellWidth = size_t(r.w + 2 * ex) * sizeof(uint32_t);
    // Runs after the rows have their side texels, so copying whole rows fills the corners too.
    for (int e = 0; e < ex; ++e) {
        std::memcpy(dst + size_t(y + e) * pw + x, dst + size_t(y + ex) * pw + x, cellWidth);
        std::memcpy(dst + size_t(y + ex + r.h + e) * pw + x, dst + size_t(y + ex + r.h - 1) * pw + x, cellWidth);
    }
}

}  // namespace

SpriteAtlas::SpriteAtlas() {
    // A loud magenta-and-black checker: a missing sprite must be seen, not silently blank.
    auto tex = std::make_shared<Texture2D>(16, 16, kFallbackName, Color(1, 0, 1, 1));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (((x / 4) + (y / 4)) % 2) tex->SetPixel(x, y, Color(0, 0, 0, 1));
    auto s = std::make_unique<Sprite>();
    s->name = kFallbackName;
    s->texture = std::move(tex);
    s->rect = {0, 0, 16, 16};
    s->pixelsPerUnit = 32;
    // Index 0 must be the fallback, since `fallback` returns the front of `sprites_`.
    byName_.emplace(s->name, 0);
    sprites_.push_back(std::move(s));
}

const Sprite& SpriteAtlas::add(Sprite sprite) {
    if (auto it = byName_.find(sprite.name); it != byName_.end()) {
        if (log_) log_->error("Sprite atlas: the name " + sprite.name + " is taken; the first sprite is kept");
        return *sprites_[it->second];
    }
    // A sprite without a texture is still stored, with an empty rectangle, so its name resolves.
    if (!sprite.texture && log_) log_->error("Sprite atlas: sprite " + sprite.name + " has no texture");
    sprite.rect = clipTo(sprite.rect, sprite.texture.get());
    // `Sprite::size` divides by this value.
    if (sprite.pixelsPerUnit <= 0) sprite.pixelsPerUnit = 100;
    sprite.atlasPage = -1;
    sprite.uv = {};
    byName_.emplace(sprite.name, sprites_.size());
    // Held by pointer, so a growing vector does not move sprites already handed out.
    sprites_.push_back(std::make_unique<Sprite>(std::move(sprite)));
    return *sprites_.back();
}

const Sprite& SpriteAtlas::add(std::string name, std::shared_ptr<const Texture2D> texture, Vec2 pivot,
                               float pixelsPerUnit) {
    Sprite s;
    s.name = std::move(name);
    // The size has to be read before the next line moves the texture away.
    s.rect = texture ? PixelRect{0, 0, texture->width(), texture->height()} : PixelRect{};
    s.texture = std::move(texture);
    s.pivot = pivot;
    s.pixelsPerUnit = pixelsPerUnit;
    return add(std::move(s));
}

bool SpriteAtlas::pack(const AtlasSettings& settings) {
    const int size = std::max(settings.pageSize, 16);
    const int ex = std::max(settings.extrude, 0);
    const int pad = std::max(settings.padding, 0);

    std::vector<size_t> order;
    order.reserve(sprites_.size());
    // Clears old placements first, so a sprite that finds no place now does not keep its former
    // page.
    for (size_t i = 0; i < sprites_.size(); ++i) {
        sprites_[i]->atlasPage = -1;
        sprites_[i]->uv = {};
        if (sprites_[i]->texture && !sprites_[i]->rect.empty()) order.push_back(i);
    }
    // Ties keep the order of adding, which makes the layout repeatable for the same sprites and
    // settings.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PixelRect &ra = sprites_[a]->rect, &rb = sprites_[b]->rect;
        return ra.h != rb.h ? ra.h > rb.h : ra.w > rb.w;
    });

    struct Placement {
        int page = -1, x = 0, y = 0;
    };
    std::vector<Placement> placed(sprites_.size());
    std::vector<Skyline> skylines;
    bool allPacked = true;
    for (size_t i : order) {
        const PixelRect& r = sprites_[i]->rect;
        // Padding is added on the right and top alone: with extrude 1 and padding 2, a 30 x 20
        // sprite takes 34 x 24.
        int w = r.w + 2 * ex + pad, h = r.h + 2 * ex + pad;
        if (r.w + 2 * ex > size || r.h + 2 * ex > size) {
            if (log_) log_->error("Sprite atlas: sprite " + sprites_[i]->name + " does not fit on a page");
            allPacked = false;
            continue;
        }
        // The fit test above leaves padding out, so a sprite 2046 wide with extrude 1 may fill a
        // 2048 page; its padding is cut off here.
        w = std::min(w, size);
        h = std::min(h, size);
        Placement& p = placed[i];
        // Earlier pages are tried first, letting small sprites fill room left by the tall ones.
        for (size_t k = 0; k < skylines.size() && p.page < 0; ++k)
            if (skylines[k].place(w, h, p.x, p.y)) p.page = int(k);
        if (p.page < 0) {
            skylines.emplace_back(size, size);
            // Cannot fail: both sides are at most the page size and the page is empty.
            skylines.back().place(w, h, p.x, p.y);
            p.page = int(skylines.size() - 1);
        }
    }

    pages_.clear();
    cells_.assign(sprites_.size(), PixelRect{});
    redrawn_.clear();
    extrude_ = ex;
    // A used height of 300 gives a page 512 high; the cap matters when the page size is no power
    // of two.
    for (size_t k = 0; k < skylines.size(); ++k)
        pages_.push_back(std::make_unique<Texture2D>(std::min(nextPowerOfTwo(skylines[k].usedWidth()), size),
                                                     std::min(nextPowerOfTwo(skylines[k].usedHeight()), size),
                                                     "atlas" + std::to_string(k)));
    for (size_t i : order) {
        const Placement& p = placed[i];
        if (p.page < 0) continue;
        Sprite& s = *sprites_[i];
        Texture2D& page = *pages_[p.page];
        blit(page, s, p.x, p.y, ex);
        cells_[i] = {p.x, p.y, s.rect.w + 2 * ex, s.rect.h + 2 * ex};
        float pw = float(page.width()), ph = float(page.height());
        s.atlasPage = p.page;
        // Covers the sprite's own pixels, without the extruded edge that `cells_` includes.
        s.uv = {(p.x + ex) / pw, (p.y + ex) / ph, s.rect.w / pw, s.rect.h / ph};
    }
    ++version_;
    return allPacked;
}

void SpriteAtlas::redraw(const Sprite& sprite, std::shared_ptr<const Texture2D> texture) {
    auto it = byName_.find(sprite.name);
    // A copy that merely shares the name is turned away; the sprite must be the atlas's own
    // object.
    if (it == byName_.end() || sprites_[it->second].get() != &sprite) return;
    Sprite& s = *sprites_[it->second];
    // The rectangle, cell and `uv` stay as packed, so they fit only a texture of the same size.
    if (!texture || texture->width() != s.texture->width() || texture->height() != s.texture->height()) {
        if (log_) log_->error("Sprite atlas: the picture drawn later for " + s.name + " has another size");
        return;
    }
    s.texture = std::move(texture);
    s.later = false;
    // Before a pack there is no cell to fill; the next `pack` copies the new texture.
    if (it->second >= cells_.size() || !s.packed()) return;
    redrawn_.push_back(it->second);
    Texture2D& page = *pages_[size_t(s.atlasPage)];
    const PixelRect& c = cells_[it->second];
    // The sprite is listed in `redrawn_` even if the page is too small to write to, since `cell`
    // can still supply its pixels.
    if (page.width() >= c.x + c.w && page.height() >= c.y + c.h) blit(page, s, c.x, c.y, extrude_);
}

// Built from the sprite's own texture, not the page, so it does not need the page's pixels. When
// it returns an empty texture, `x` and `y` are left as they were.
Texture2D SpriteAtlas::cell(const Sprite& sprite, int& x, int& y) const {
    auto it = byName_.find(sprite.name);
    if (it == byName_.end() || it->second >= cells_.size() || !sprite.packed() || !sprite.texture) return {};
    const PixelRect& c = cells_[it->second];
    x = c.x, y = c.y;
    Texture2D out(c.w, c.h, sprite.name);
    blit(out, sprite, 0, 0, extrude_);
    return out;
}

const Sprite* SpriteAtlas::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : sprites_[it->second].get();
}

const Sprite& SpriteAtlas::sprite(std::string_view name) const {
    if (const Sprite* s = find(name)) return *s;
    if (reported_.find(name) == reported_.end()) {
        // The name is marked even without a log, so a log set later does not hear of it.
        reported_.emplace(name);
        if (log_) log_->error("Sprite atlas: no sprite named " + std::string(name));
    }
    return fallback();
}

}  // namespace zest
