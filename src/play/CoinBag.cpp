#include "play/CoinBag.hpp"

#include <string>

#include "audio/Sound.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "progress/Analytics.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace {
constexpr Color kCoinYellow{1, 0.92156863f, 0.015686275f, 1};
}  // namespace

void CoinBag::Awake() { coingBagParticle = gameObject().GetComponentInChildren<ParticleSystem>(true); }

void CoinBag::FixedUpdate() {
    GameManager* gm = GameManager::instance;
    if (gm && transform().position().y < gm->ScreenBounds.y - 10) world().Destroy(gameObject());
}

void CoinBag::CoinBagSliced() {
    World& w = world();
    GameManager* gm = GameManager::instance;
    const Vec2 pos = transform().position();
    sliced_ = true;
    Analytics::Log(w, "CoinBagsSliced");
    w.log.line("ADDING " + std::to_string(coinBagValue) + " coins to the account");
    Sound::Play("CoinBagSliced", 1, true);
    if (gm && gm->UIM) gm->UIM->ScoreMessageGenerator("+" + std::to_string(coinBagValue), pos, kCoinYellow);
    if (gm) gm->COINS_IN_1GAME += coinBagValue;
    if (ParticleSystem* burst = coingBagParticle) {
        // Detached so it outlives the bag; it removes its own object once its coins have faded.
        burst->gameObject().setParent(nullptr, true);
        burst->emission.setBurst(0, {0, coinBagValue});
        burst->main.stopAction = ParticleSystem::StopAction::Destroy;
        burst->Play();
        coingBagParticle = nullptr;
    }
    if (auto* rb = gameObject().GetComponent<Rigidbody2D>()) {
        rb->freezeAll(true);
        rb->stop();
    }
    if (auto* area = gameObject().GetComponent<CircleCollider2D>()) area->setEnabled(false);
    w.tweens().scale(gameObject(), 0.0f, kShrinkTime).target(gameObject().id());
    w.Destroy(gameObject(), kLifeAfterCut);
}

void CoinBag::fields(FieldVisitor& in) {
    in.field("coinBagValue", coinBagValue);
    in.field("sliced", sliced_);
    in.link(coingBagParticle);
}

}  // namespace zest
