#include "play/BombBlast.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/World.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "play/Referee.hpp"

namespace zest {

namespace {
float fall(float t) { return (1 - t) * (1 - t); }
void setAlpha(SpriteRenderer* r, float a) {
    if (r) r->color.a = a;
}
void setScale(SpriteRenderer* r, float s) {
    if (r) r->gameObject().transform().localScale = {s, s};
}
}  // namespace

void BombBlast::Awake() {
    rng_.setSeed(0xB0B5u ^ gameObject().id().index);
    show(1);  // at rest: nothing shows
}

void BombBlast::Play(Vec2 at) {
    transform().setPosition(at);
    age_ = 0;
    show(0);
    if (smoke) smoke->Emit(18);
    if (debris) debris->Emit(18);
    if (embers) embers->Emit(30);
    Referee::current().vibrate(kVibration);
}

void BombBlast::Update() {
    if (age_ < 0) return;
    age_ += world().time.deltaTime;
    show(std::min(1.0f, age_ / kSeconds));
    // The kick: a quick jolt of what is drawn, fading out, before and under the game's own shake.
    Camera& cam = world().camera;
    if (age_ < kKickSeconds && !world().renderables().reducedMotion) {
        float k = kKick * fall(age_ / kKickSeconds);
        cam.viewOffset = {k * rng_.Range(-1.0f, 1.0f), k * rng_.Range(-1.0f, 1.0f)};
    } else {
        endKick();
    }
    if (age_ >= kSeconds) age_ = -1;
}

void BombBlast::OnDisable() {
    if (age_ >= 0) endKick();
    age_ = -1;
    show(1);
}

void BombBlast::endKick() { world().camera.viewOffset = {}; }

// t from 0 (the cut) to 1 (over).
void BombBlast::show(float t) {
    float s = t * kSeconds;  // seconds
    // The flash: swells at once and fades within a third of a second.
    float f = std::clamp(s / 0.4f, 0.0f, 1.0f);
    setScale(flash, 2.0f + 5.0f * std::sqrt(f));
    setAlpha(flash, s < 0.08f ? 1.0f : fall(f));
    // The ring runs out fast and thins.
    float r = std::clamp(s / 0.5f, 0.0f, 1.0f);
    setScale(ring, 0.6f + 6.5f * (1 - fall(r)));
    setAlpha(ring, 0.95f * (1 - r));
    // The white-out: a blink over the whole field.
    float o = std::clamp(s / 0.16f, 0.0f, 1.0f);
    setAlpha(whiteOut, 0.75f * (1 - o));
}

}  // namespace zest
