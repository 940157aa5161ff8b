#include "ui/StartScreenIdle.hpp"

#include <cmath>

#include "engine/core/World.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/ui/Image.hpp"
#include "game/GameManager.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"

namespace zest {

namespace {
constexpr float kTau = 6.2831853f;
}

void StartScreenIdle::Update() {
    World& w = world();
    clock_ += w.time.unscaledDeltaTime;
    const bool still = w.renderables().reducedMotion;

    // The shine: crosses the logo left to right, brightest in the middle of its way.
    if (shine) {
        float t = std::fmod(clock_, kShinePeriod) / kSweepSeconds;
        float a = still || t >= 1 ? 0.0f : std::sin(t * 3.1415927f);
        shine->color.a = 0.8f * a;
        shine->gameObject().transform().localPosition.x = (t < 1 ? -1 + 2 * t : 1) * logoHalfWidth;
    }

    // The start fruit sways on its hook until it is cut.
    GameManager* gm = GameManager::instance;
    for (GameObject* o : gm->FS->pool()) {
        if (!o->activeSelf()) continue;
        Fruit* f = o->GetComponent<Fruit>();
        if (!f || !f->startFruitSpawned || f->sliced()) continue;
        o->transform().localRotation = still ? 0 : kSwayDegrees * std::sin(clock_ * kTau / kSwayPeriod);
    }
}

}  // namespace zest
