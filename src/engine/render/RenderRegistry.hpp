#pragma once
// What the GPU side draws: every live sprite renderer, particle system and trail of the scene, and
// the sprite atlas. Renderers add themselves when they join the scene and leave when destroyed;
// `collect` lists the visible ones in draw order. This is data only: no GL here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

class SpriteAtlas;
class SpriteRenderer;
class ParticleSystem;
class TrailRenderer;
class FontLibrary;
class ScreenPicture;

/// One particle of a particle system.
struct Particle {
    Vec2 position;  ///< in the simulation space
    Vec2 velocity;
    float rotation;  ///< degrees
    float angularVelocity;
    float startSize, size;
    Color startColor, color;
    float age, lifetime;
};

enum class BlendMode : uint8_t {
    Alpha,     ///< straight-alpha "over"
    Additive,  ///< source × alpha added to the destination (glows, sparks)
};

class RenderRegistry {
public:
    enum class Kind : uint8_t { Sprite, Particles, Trail };

    /// One thing to draw. Draw order: lower sortingLayer first, then lower sortingOrder, then the
    /// order in which the renderers joined the scene.
    struct DrawItem {
        Kind kind;
        int sortingLayer;
        int sortingOrder;
        uint32_t sequence;
        union {
            const SpriteRenderer* sprite;
            const ParticleSystem* particles;
            const TrailRenderer* trail;
        };
    };

    /// The atlas whose pages the sprites refer to; set by whoever builds the art.
    const SpriteAtlas* atlas = nullptr;
    /// The baked fonts texts are drawn in (their glyphs are sprites of `atlas`).
    const FontLibrary* fonts = nullptr;
    /// Stand-ins drawn at the screen's resolution for sprites shown over the whole screen (may be
    /// null: the sprites are drawn as they are).
    ScreenPicture* screenPicture = nullptr;
    /// The player asked for reduced motion: the game leaves out shaking and endless animations.
    bool reducedMotion = false;
    /// The share of their particles that particle systems emit, bursts and rates alike (a burst of
    /// any size keeps at least one): below 1 when the player asks for reduced motion.
    float particleDensity = 1;

    void add(const SpriteRenderer& r) { add(Kind::Sprite, &r); }
    void add(const ParticleSystem& p) { add(Kind::Particles, &p); }
    void add(const TrailRenderer& t) { add(Kind::Trail, &t); }
    void remove(const void* renderer);

    /// Replaces `out` with the visible renderers (active, enabled, something to draw) in draw order.
    /// Reusing the same vector each frame allocates nothing once it has grown.
    void collect(std::vector<DrawItem>& out) const;
    size_t size() const { return entries_.size(); }

    /// The particle buffer of a system that left the scene, empty, with room for at least `capacity`
    /// particles; or an empty buffer with no room when none is kept.
    std::vector<Particle> spareParticles(size_t capacity);
    /// Keeps a leaving system's buffer for the next system that wakes (a few at most), so cut effects
    /// come and go without allocating.
    void keepParticles(std::vector<Particle>&& buffer);

private:
    static constexpr size_t kSpareParticleBuffers = 8;
    std::vector<Particle> spareParticles_[kSpareParticleBuffers];
    size_t spareCount_ = 0;
    struct Entry {
        Kind kind;
        const void* ptr;
        uint32_t sequence;
    };
    void add(Kind kind, const void* ptr);
    std::vector<Entry> entries_;
    uint32_t nextSequence_ = 0;
};

}  // namespace zest
