/*
 * Fades a vignette in while a frenzy or a freeze emits its particles and out afterwards, by moving
 * one strength between 0 and 1.
 */
#include "ui/SpecialTint.hpp"

#include <algorithm>

#include "engine/core/World.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Image.hpp"
#include "game/GameManager.hpp"

namespace zest {

void SpecialTint::Update() {
    if (!vignette) return;
    World& w = world();
    const GameManager* gm = GameManager::instance;
    bool frenzy = gm->FrenzyModeParticle->isEmitting();
    bool freeze = gm->FreezeModeParticle->isEmitting();
    // Frenzy wins when both run; with neither, the last colour stays for the fade out.
    if (frenzy) colour_ = kFrenzy;
    else if (freeze) colour_ = kFreeze;
    if (!gm->GAME_PAUSED) {
        // A 0.035 s frame moves the strength by 0.1, so a full fade takes ten such frames.
        float step = w.time.unscaledDeltaTime / kFadeSeconds;
        strength_ = std::clamp(strength_ + (frenzy || freeze ? step : -step), 0.0f, 1.0f);
    }
    GameObject& o = vignette->gameObject();
    if (strength_ <= 0) {
        if (o.activeSelf()) o.SetActive(false);
        return;
    }
    if (!o.activeSelf()) o.SetActive(true);
    vignette->color = Color{colour_.r, colour_.g, colour_.b, colour_.a * strength_};
}

}  // namespace zest
