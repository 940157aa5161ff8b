/*
 * Runs a pooled fruit from its set-up through the cut or the fall and back to the pool. The set-up
 * methods choose its look and role by setting flags, and `FruitSliced` and `ResetFruit` branch on
 * those flags to decide what is scored, started or missed. A cut does not return the fruit: the
 * body keeps falling unseen until `Update` finds it below the line and calls `ResetFruit`, which
 * restores the parts that were switched off. Temporary effects are separate objects with timed
 * destruction, except the special effect, which is a child tracked by id.
 */
#include "play/Fruit.hpp"

#include <cmath>

#include "audio/Sound.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/core/World.hpp"
#include "play/FruitSlice.hpp"
#include "play/FruitSpawner.hpp"
#include "play/Referee.hpp"

namespace zest {

namespace {
const std::vector<std::string> kCutClips = {"pome-slice-1",   "pome-slice-2",     "pome-slice-3",
                                            "Impact-Banana",  "Impact-kiwifruit", "Impact-Pineapple",
                                            "Impact-Plum",    "Impact-Watermelon"};
const std::vector<std::string> kCriticalSplatterClips = {"Splatter-Medium-1", "Splatter-Medium-2", "Splatter-Small-1",
                                                         "Splatter-Small-2"};
const std::vector<std::string> kSplatterClips = {"Splatter-Medium-2", "Splatter-Small-2"};

constexpr float kStainLife = 2.0f;
constexpr float kDirSplashLife = 1.4f;
constexpr float kCriticalMarkerLife = 2.2f;
constexpr float kMissMarkerLife = 3.0f;
// Degrees in one radian, 180 / π.
constexpr float kRadToDeg = 57.29578f;

void tint(GameObject& obj, Color c) {
    if (auto* r = obj.GetComponentInChildren<SpriteRenderer>(true)) r->color = c;
}
}  // namespace

void Fruit::Awake() {
    fruitRB = gameObject().GetComponent<Rigidbody2D>();
    fruitCollider = gameObject().GetComponent<CircleCollider2D>();
    CurrentFruitSpriteRenderer = gameObject().GetComponent<SpriteRenderer>();
}

void Fruit::OnEnable() {
    // Each throw is a new life: nothing it touched or was about to score in the last one carries over.
    fruitIsSliced = false;
    thrownAway_ = false;
    // The role flags (start, mode, special, in play) are not touched here; the set-up methods and
    // `ResetFruit` look after those.
    FruitNearBomb = false;
    CriticalStrike = false;
    fruitRB = gameObject().GetComponent<Rigidbody2D>();
    if (!fruitRB) return;
    // A pooled body starts at rest: throws and spins are impulses added to it.
    fruitRB->velocity = {};
    // Without this, the impulses below would add to the speed and spin left from the last fall.
    fruitRB->angularVelocity = 0;
    fruitRB->AddTorque(world().random.Range(2.0f, 8.0f), ForceMode2D::Impulse);
}

void Fruit::Update() {
    // Serves cut and uncut fruits alike, since a cut one stays active and falls on; `ResetFruit`
    // tells them apart.
    if (transform().position().y < Referee::current().fallOutLine()) ResetFruit();
}

FruitSpawner* Fruit::thrower() const {
    // The search starts at the parent and climbs to the nearest spawner. A fruit outside one gets
    // null, and the callers then skip their report to it.
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* fs = p->GetComponent<FruitSpawner>()) return fs;
    return nullptr;
}

void Fruit::freezeBody(bool frozen) {
    if (!fruitRB) return;
    fruitRB->freezeAll(frozen);
    // Speed is removed as well, so a body that is released later starts from rest instead of
    // resuming its old motion.
    if (frozen) fruitRB->stop();
}

GameObject* Fruit::specialEffect() const { return world().find(localSpecialFruitEffect); }

void Fruit::destroySpecialEffect() {
    // Looked up by id, so an effect that is already gone is simply skipped.
    if (GameObject* fx = specialEffect()) world().Destroy(*fx);
    localSpecialFruitEffect = {};
}

// [SECTION] set-up by the thrower

void Fruit::ChangeFruitSprite(const Sprite* FruitSprite, const Sprite* FruitSliceSprite) {
    if (CurrentFruitSpriteRenderer) CurrentFruitSpriteRenderer->sprite = FruitSprite;
    // One texel near the sprite's corner supplies the juice colour for stains, splash and
    // particles, so a replacement sprite needs its juice colour at (5, 5). Without a sprite the
    // colour is clear.
    splashColor = FruitSprite ? FruitSprite->texel(5, 5) : Color::clear();
    fruitSlice = FruitSliceSprite;
    if (FruitSliceParticlEffect) {
        // This takes a draw from the world's shared generator, but only when the fruit has a
        // particle effect. `showAs` is the variant that leaves the generator alone.
        float alpha = world().random.Range(0.1f, 0.5f);
        FruitSliceParticlEffect->main.startColor = Color{splashColor.r, splashColor.g, splashColor.b, alpha};
    }
}

void Fruit::showAs(const Sprite* FruitSprite, const Sprite* FruitSliceSprite) {
    if (CurrentFruitSpriteRenderer) CurrentFruitSpriteRenderer->sprite = FruitSprite;
    splashColor = FruitSprite ? FruitSprite->texel(5, 5) : Color::clear();
    fruitSlice = FruitSliceSprite;
    if (FruitSliceParticlEffect) {
        float alpha = FruitSliceParticlEffect->main.startColor.a.a;  // the alpha drawn for this throw
        FruitSliceParticlEffect->main.startColor = Color{splashColor.r, splashColor.g, splashColor.b, alpha};
    }
}

void Fruit::StartFruitSpawned() {
    startFruitSpawned = true;
    // Not in play, so neither its cut nor its fall can count as a miss.
    actualFruit = false;
    freezeBody(true);
}

void Fruit::GameModeFruitsSpawned(int index) {
    // The area stays off until `GamemodeFruitsFreezeDelay` has frozen the fruit, which keeps a
    // moving mode fruit from being cut.
    if (fruitCollider) fruitCollider->setEnabled(false);
    actualFruit = false;
    StartCoroutine(GamemodeFruitsFreezeDelay());
    GameModeFruit = true;
    GameModeIndex = index;
}

Routine Fruit::GamemodeFruitsFreezeDelay() {
    co_await WaitForSeconds{kModeFruitFreezeDelay};
    freezeBody(true);
    if (fruitCollider) fruitCollider->setEnabled(true);
    // Called after the freeze, so the position passed on is the one where the fruit comes to rest.
    Referee::current().EnableGameModeName(GameModeIndex, transform().position());
}

void Fruit::SpecialFruitSpawned(const GameObject* SpecialFruitEffect, int SpecialFruitIndex_) {
    isSpecial = true;
    Sound::Play("powerup-peach", 0.6f, true);
    // 0.2 against the usual 0.7 makes it fall with 2/7 of the normal acceleration. The cut, the
    // uncut fall and `retire` each put the usual scale back, because the body is reused.
    if (fruitRB) fruitRB->gravityScale = kSpecialGravityScale;
    SpecialFruitIndex = SpecialFruitIndex_;
    if (SpecialFruitEffect) {
        // Only one effect id is kept, so an earlier effect must go before its id is overwritten.
        destroySpecialEffect();
        GameObject& fx = world().Instantiate(*SpecialFruitEffect, transform().position(), 0, &gameObject());
        localSpecialFruitEffect = fx.id();
    }
}

void Fruit::throwFruit() {
    GameModeFruit = false;
    startFruitSpawned = false;  // the start fruit thrown away when the daily challenge is chosen
    thrownAway_ = true;
    // The body is released before the impulse, since a frozen one would not move. With the area
    // off the fruit can no longer be cut; `ResetFruit` switches it on again.
    freezeBody(false);
    if (fruitCollider) fruitCollider->setEnabled(false);
    Random& rnd = world().random;
    float x = rnd.Range(-2.0f, 2.0f);
    float y = rnd.Range(0.0f, 8.0f);
    // The push is up to 2 either way sideways and 0 to 8 upward, so the fruit may rise first or
    // drop almost straight away.
    if (fruitRB) fruitRB->AddForce({x, y}, ForceMode2D::Impulse);
}

// [SECTION] the cut

void Fruit::FruitSliced(Vec2 sliceDir, float /*bladeVelocity*/) {
    // The start and mode branches score nothing; only the last one counts points. All three then
    // share the hiding, the halves and the splash below. The two frozen roles are released first,
    // because the hidden body has to fall below the line to be reset.
    Referee& referee = Referee::current();
    fruitIsSliced = true;
    Vec2 pos = transform().position();
    if (startFruitSpawned) {
        freezeBody(false);
        referee.StartFruitSliced();
        startFruitSpawned = false;
        actualFruit = false;
    } else if (GameModeFruit) {
        freezeBody(false);
        if (FruitSpawner* fs = thrower()) fs->GameModeSelected();
        referee.GameModeFruitSliced(GameModeIndex);
    } else {
        if (FruitNearBomb) {
            // Stays set past the scoring so that `FruitSplashEffect` can choose the larger splash;
            // that method clears it.
            CriticalStrike = true;
            referee.countCriticalStrike();
            // The single point further down is skipped for a critical strike, so an ordinary fruit
            // gives 10 here and not 11. A special fruit cut near a bomb gives these 10 and still
            // starts its effect.
            referee.UpdateFruitCutCount(10, pos, true);
            if (CriticlSSliceIndicator) {
                GameObject& marker = world().Instantiate(*CriticlSSliceIndicator, pos, 0);
                Sound::Play("Critical", 1, true);
                world().Destroy(marker, kCriticalMarkerLife);
            } else {
                Sound::Play("Critical", 1, true);
            }
        }
        if (isSpecial) {
            isSpecial = false;
            // Back to the normal scale at once, so the unseen body falls at the usual rate and the
            // next throw finds it right.
            if (fruitRB) fruitRB->gravityScale = kPlayGravityScale;
            destroySpecialEffect();
            referee.SpecialFruitSliced(SpecialFruitIndex);
        } else {
            if (!CriticalStrike) {
                referee.UpdateFruitCutCount(1, pos, true);
                referee.countFruitCut();
            }
            Sound::PlayRandom(kCutClips, 1, true);
        }
    }
    // The area goes off so the falling body cannot be cut a second time.
    if (fruitCollider) fruitCollider->setEnabled(false);
    if (CurrentFruitSpriteRenderer) CurrentFruitSpriteRenderer->setEnabled(false);
    // The order matters: the halves are set up first, `FruitSplashEffect` then turns the fruit and
    // them with it, and only after that does `flyFree` release them. Released before the turn,
    // they would leave at the fruit's old angle.
    for (size_t i = 0; i < currentFruitSlices.size(); ++i)
        if (currentFruitSlices[i]) currentFruitSlices[i]->ActivateFruitSlices(fruitSlice, int(i));
    FruitSplashEffect(sliceDir);
    for (FruitSlice* half : currentFruitSlices)
        if (half && half->gameObject().activeSelf()) half->flyFree();
}

void Fruit::FruitSplashEffect(Vec2 sliceDir) {
    Random& rnd = world().random;
    Vec2 pos = transform().position();
    Vec2 d = sliceDir.normalized();
    // Used only for the directional splash, which lands between 0.5 left or below and 1 right or
    // above the fruit. The values are drawn even when there is no such splash.
    float ox = rnd.Range(-0.5f, 1.0f);
    float oy = rnd.Range(-0.5f, 1.0f);
    float angle = std::atan2(d.y, d.x) * kRadToDeg;
    // The fruit's local up axis now points along the cut; its halves turn with it.
    transform().setRotation(angle - 90);

    if (CriticalStrike) {
        for (int i = 0; i < 5; ++i) {
            // Both offsets are drawn before the prefab test, so they are used up even if no stain
            // is made. They are subtracted: sx = 2 puts the stain 2 units to the left, and heights
            // run from 0.9 below to 0.8 above the fruit.
            float sx = rnd.Range(-2.0f, 2.0f);
            float sy = rnd.Range(-0.8f, 0.9f);
            if (!MainFruitSplashPref) continue;
            GameObject& stain = world().Instantiate(*MainFruitSplashPref, {pos.x - sx, pos.y - sy}, 0);
            tint(stain, splashColor);
            Sound::PlayRandom(kCriticalSplatterClips, rnd.Range(0.3f, 1.0f), true);
            world().Destroy(stain, kStainLife);
        }
        // Cleared after its last use, so the flag does not outlive this cut.
        CriticalStrike = false;
    } else if (MainFruitSplashPref) {
        GameObject& stain = world().Instantiate(*MainFruitSplashPref, pos, 0);
        Sound::PlayRandom(kSplatterClips, rnd.Range(0.3f, 1.0f), true);
        tint(stain, splashColor);
        world().Destroy(stain, kStainLife);
    }
    if (DirFruitSplashPref) {
        GameObject& splash = world().Instantiate(*DirFruitSplashPref, {pos.x + ox, pos.y + oy}, angle);
        tint(splash, splashColor);
        if (FruitSliceParticlEffect) FruitSliceParticlEffect->Play();
        world().Destroy(splash, kDirSplashLife);
    } else if (FruitSliceParticlEffect) {
        FruitSliceParticlEffect->Play();
    }
}

// [SECTION] back to the pool

void Fruit::ResetFruit() {
    Referee& referee = Referee::current();
    // There are three ways out: a cut fruit puts its halves away, an uncut one in play may count
    // as a miss, and any other, such as one thrown away or retired, goes back silently.
    gameObject().SetActive(false);
    if (CurrentFruitSpriteRenderer) CurrentFruitSpriteRenderer->setEnabled(true);
    if (fruitCollider) fruitCollider->setEnabled(true);
    if (fruitIsSliced) {
        for (FruitSlice* half : currentFruitSlices)
            if (half) half->DeactivateFruitSlices();
        fruitIsSliced = false;
    } else if (actualFruit) {
        if (fruitRB) fruitRB->gravityScale = kPlayGravityScale;
        if (isSpecial) {
            isSpecial = false;
            // An uncut special fruit clears the spawner's flag as it leaves play.
            if (FruitSpawner* fs = thrower()) fs->SpecialFruitSpawned = false;
            destroySpecialEffect();
        }
        if (referee.missCounts()) {
            if (FruitMissIndicator) {
                // The fruit is already far below the view, so the marker takes only its x. With a
                // bound of 5 the marker sits at y = −4.2, while the fruit has passed −15.
                Vec2 at{transform().position().x, 0.8f - referee.screenBounds().y};
                GameObject& marker = world().Instantiate(*FruitMissIndicator, at, 0);
                world().Destroy(marker, kMissMarkerLife);
            }
            referee.FruitMiss();
        }
    }
    // In play is the default for the next throw; the start and mode set-ups turn it off again.
    actualFruit = true;
}

void Fruit::retire() {
    // With this off, `ResetFruit` skips its miss branch. A fruit that was already cut still puts
    // its halves away there.
    actualFruit = false;
    if (fruitCollider) fruitCollider->setEnabled(false);  // back on at its reset
    if (isSpecial) {
        isSpecial = false;
        if (fruitRB) fruitRB->gravityScale = kPlayGravityScale;
        destroySpecialEffect();
    }
}

// [SECTION] tools

const char* Fruit::role() const {
    // The first match wins, so a start or mode fruit is named before the other flags are read.
    // "thrown" is whatever remains, which also covers a retired fruit and a start fruit after its
    // cut.
    if (startFruitSpawned) return "start";
    if (GameModeFruit) return "mode";
    if (isSpecial) return "special";
    if (actualFruit) return "ordinary";
    return "thrown";
}

void Fruit::fields(FieldVisitor& in) {
    in.field("role", role());
    in.field("sliced", fruitIsSliced);
    in.field("startFruitSpawned", startFruitSpawned);
    in.field("GameModeFruit", GameModeFruit);
    in.field("actualFruit", actualFruit);
    in.field("isSpecial", isSpecial);
    in.field("CriticalStrike", CriticalStrike);
    in.field("FruitNearBomb", FruitNearBomb);
    // The indexes are shown only in their own role, because the numbers stay behind after the role
    // has ended.
    if (GameModeFruit) in.field("gameModeIndex", GameModeIndex);
    if (isSpecial) in.field("specialFruitIndex", SpecialFruitIndex);
    in.links(currentFruitSlices);
    in.link(FruitSliceParticlEffect);
    in.link(MainFruitSplashPref);
    in.link(DirFruitSplashPref);
    in.link(FruitMissIndicator);
    in.link(CriticlSSliceIndicator);
}

}  // namespace zest
