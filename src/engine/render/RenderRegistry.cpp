/*
 * Keeps a flat list of renderer pointers, each stamped with a rising sequence number, and turns it
 * into a sorted draw list on demand. `collect` reads the renderers' state at the time of the call,
 * so a registered pointer has to stay valid until `remove` takes it out. Beside that list sits a
 * small pool of particle buffers, passed on through `keepParticles` and `spareParticles`.
 */
#include "engine/render/RenderRegistry.hpp"

#include <algorithm>

#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TrailRenderer.hpp"

namespace zest {

void RenderRegistry::add(Kind kind, const void* ptr) { entries_.push_back({kind, ptr, nextSequence_++}); }

// Matches by address, so the pointer must equal the one given to `add`; an unknown one changes
// nothing.
void RenderRegistry::remove(const void* renderer) {
    // Order does not matter here: `collect` sorts by the sequence number.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ptr == renderer) {
            entries_[i] = entries_.back();
            entries_.pop_back();
            return;
        }
}

std::vector<Particle> RenderRegistry::spareParticles(size_t capacity) {
    // The smallest that is large enough, so a small system does not hold a large one's room.
    size_t best = spareCount_;
    // `best == spareCount_` means none found yet. With rooms of 64, 256 and 128 kept and 100 asked
    // for, the search takes 256 first, then 128.
    for (size_t i = 0; i < spareCount_; ++i)
        if (spareParticles_[i].capacity() >= capacity &&
            (best == spareCount_ || spareParticles_[i].capacity() < spareParticles_[best].capacity()))
            best = i;
    std::vector<Particle> buffer;
    if (best == spareCount_) return buffer;
    buffer.swap(spareParticles_[best]);
    // Fills the gap from the end, so the kept buffers stay in slots 0 to spareCount_ - 1.
    spareParticles_[best].swap(spareParticles_[--spareCount_]);
    return buffer;
}

void RenderRegistry::keepParticles(std::vector<Particle>&& buffer) {
    if (spareCount_ == kSpareParticleBuffers || buffer.capacity() == 0) return;
    buffer.clear();
    spareParticles_[spareCount_++].swap(buffer);
}

void RenderRegistry::collect(std::vector<DrawItem>& out) const {
    out.clear();
    for (const Entry& e : entries_) {
        DrawItem item{};
        item.kind = e.kind;
        item.sequence = e.sequence;
        // A `continue` in a case skips the `push_back` below, so a hidden or empty renderer leaves
        // no item.
        switch (e.kind) {
            case Kind::Sprite: {
                auto* r = static_cast<const SpriteRenderer*>(e.ptr);
                if (!r->isVisible()) continue;
                item.sprite = r;
                item.sortingLayer = r->sortingLayer;
                item.sortingOrder = r->sortingOrder;
                break;
            }
            case Kind::Particles: {
                auto* p = static_cast<const ParticleSystem*>(e.ptr);
                if (!p->isActiveAndEnabled() || p->particleCount() == 0) continue;
                item.particles = p;
                item.sortingLayer = p->renderer.sortingLayer;
                item.sortingOrder = p->renderer.sortingOrder;
                break;
            }
            case Kind::Trail: {
                auto* t = static_cast<const TrailRenderer*>(e.ptr);
                if (!t->isActiveAndEnabled() || t->pointCount() < 2) continue;
                item.trail = t;
                item.sortingLayer = t->sortingLayer;
                item.sortingOrder = t->sortingOrder;
                break;
            }
        }
        out.push_back(item);
    }
    // The sequence number breaks ties, so the unstable `std::sort` still puts renderers of equal
    // layer and order in a fixed order.
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.sequence < b.sequence;
    });
}

}  // namespace zest
