/*
 * Runs one bomb from its throw to its fall out of view. Awake looks up the components and the
 * screen bounds, so it must come before BombEnabled, which picks a random spot on the bottom edge,
 * frees the body and pushes it upward. Update then keeps the fuse sound in step with the pause and
 * switches the object off below the fall-out line. Enabling the object again clears the exploded
 * state, so the same bomb can be thrown anew.
 */
#include "play/Bomb.hpp"

#include "audio/Sound.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/core/World.hpp"
#include "play/Referee.hpp"

namespace zest {

namespace {
constexpr float kSidePush = 1;  // sideways impulse, toward the middle
constexpr float kMinUp = 6;
constexpr float kMaxUp = 9;
}  // namespace

void Bomb::Awake() {
    BombRB = gameObject().GetComponent<Rigidbody2D>();
    BombSpriteRenderer = gameObject().GetComponent<SpriteRenderer>();
    BombCollider = gameObject().GetComponent<CircleCollider2D>();
    ScreenBounds = Referee::current().screenBounds();
    transform().setPosition({0, -ScreenBounds.y});
}

void Bomb::OnEnable() {
    BombFuse = gameObject().GetComponent<AudioSource>();
    setExploded(false);
}

void Bomb::setExploded(bool on) {
    exploded_ = on;
    if (GameObject* spark = gameObject().find(kSparkName)) spark->SetActive(!on);
}

void Bomb::BombEnabled() {
    Random& rnd = world().random;
    float x = rnd.Range(-ScreenBounds.x, ScreenBounds.x);
    transform().setPosition({x, -ScreenBounds.y});
    if (BombSpriteRenderer) BombSpriteRenderer->setEnabled(true);
    if (BombCollider) BombCollider->setEnabled(true);
    float up = rnd.Range(kMinUp, kMaxUp);
    if (BombRB) {
        BombRB->freezeAll(false);
        // Thrown from x = 2 it is pushed by -1, from x = -2 by +1, so it drifts inward from either
        // side.
        BombRB->AddForce({x > 0 ? -kSidePush : kSidePush, up}, ForceMode2D::Impulse);
    }
    Sound::Play("Throw-bomb", 1, true);
    if (BombFuse) BombFuse->Play();
    if (BombRB) BombRB->AddTorque(kSpin, ForceMode2D::Impulse);
}

void Bomb::Update() {
    const Referee& referee = Referee::current();
    if (BombFuse) {
        if (referee.paused())
            BombFuse->Pause();
        else if (!BombFuse->isPlaying())
            BombFuse->Play();
    }
    if (transform().position().y < referee.fallOutLine()) {
        if (BombFuse) BombFuse->Pause();
        gameObject().SetActive(false);
    }
}

void Bomb::fields(FieldVisitor& in) {
    in.field("exploded", exploded_);
    in.field("fuse", BombFuse && BombFuse->isPlaying());
}

}  // namespace zest
