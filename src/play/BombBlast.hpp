#pragma once
// The look of a cut bomb, beside the bomb's own explosion animation: a bright additive flash, the
// shockwave ring, smoke, debris and embers, a brief white flash over the field, a kick of the view
// and a vibration. Kept in a small pool of its own (the thrower takes a free one for each cut).
//
// Nothing here touches play: the kick moves only what is drawn (Camera::viewOffset), never the
// camera's place, which the game's own shake owns; the effects draw from their own generators.
#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Random.hpp"

namespace zest {

class ParticleSystem;
class SpriteRenderer;

class BombBlast : public Behaviour {
    ZEST_COMPONENT(BombBlast)
public:
    static constexpr float kSeconds = 0.9f;      ///< the flash, ring and white-out are over by then
    static constexpr float kKickSeconds = 0.45f;
    static constexpr float kKick = 0.32f;        ///< world units at the first frame, falling off
    static constexpr int kVibration = 320;       ///< milliseconds

    SpriteRenderer* flash = nullptr;
    SpriteRenderer* ring = nullptr;
    SpriteRenderer* whiteOut = nullptr;
    ParticleSystem* smoke = nullptr;
    ParticleSystem* debris = nullptr;
    ParticleSystem* embers = nullptr;

    /// Sets the blast off at a world position.
    void Play(Vec2 at);
    bool playing() const { return age_ >= 0; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void show(float t);
    void endKick();

    float age_ = -1;
    Random rng_{0xB0B5u};
};

}  // namespace zest
