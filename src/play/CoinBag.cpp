/*
 * Handles the life of a thrown coin bag, which ends either in a fall below the line or in a cut.
 * `FixedUpdate` destroys a fallen bag at once, while `CoinBagSliced` pays out the coins first and
 * then lets the bag linger briefly to shrink. The particle burst found in `Awake` is handed over
 * at the cut and from then on lives apart from the bag.
 */
#include "play/CoinBag.hpp"

#include <cstdio>
#include <string>

#include "audio/Sound.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/core/World.hpp"
#include "play/Referee.hpp"
#include "progress/Analytics.hpp"

namespace zest {

namespace {
constexpr Color kCoinYellow{1, 0.92156863f, 0.015686275f, 1};
}  // namespace

void CoinBag::Awake() { coingBagParticle = gameObject().GetComponentInChildren<ParticleSystem>(true); }

void CoinBag::FixedUpdate() {
    if (transform().position().y < Referee::current().fallOutLine()) world().Destroy(gameObject());
}

void CoinBag::CoinBagSliced() {
    World& w = world();
    Referee& referee = Referee::current();
    const Vec2 pos = transform().position();
    sliced_ = true;
    Analytics::Log(w, "CoinBagsSliced");
    char line[64];
    std::snprintf(line, sizeof line, "ADDING %d coins to the account", coinBagValue);
    w.log.line(line);
    Sound::Play("CoinBagSliced", 1, true);
    referee.showScoreMessage("+" + std::to_string(coinBagValue), pos, kCoinYellow);
    referee.collectCoins(coinBagValue);
    if (ParticleSystem* burst = coingBagParticle) {
        // Detached so it outlives the bag; it removes its own object once its coins have faded.
        burst->gameObject().setParent(nullptr, true);
        // The count is set before `Play`, so a bag worth 14 throws out 14 particles.
        burst->emission.setBurst(0, {0, coinBagValue});
        burst->main.stopAction = ParticleSystem::StopAction::Destroy;
        burst->Play();
        // The burst now ends on its own schedule, so the bag gives up its pointer to it.
        coingBagParticle = nullptr;
    }
    if (auto* rb = gameObject().GetComponent<Rigidbody2D>()) {
        rb->freezeAll(true);
        rb->stop();
    }
    // With the area off, the blade cannot meet the bag again while it shrinks.
    if (auto* area = gameObject().GetComponent<CircleCollider2D>()) area->setEnabled(false);
    w.tweens().scale(gameObject(), 0.0f, kShrinkTime).target(gameObject().id());
    // The delay of 0.2 s outlasts the 0.18 s shrink, so the bag has reached zero size before it
    // goes.
    w.Destroy(gameObject(), kLifeAfterCut);
}

void CoinBag::fields(FieldVisitor& in) {
    in.field("coinBagValue", coinBagValue);
    in.field("sliced", sliced_);
    in.link(coingBagParticle);
}

}  // namespace zest
