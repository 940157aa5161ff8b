/*
 * Builds the game objects behind bombs, coin bags and the two special modes. buildBombObjects
 * makes the bomb and bag templates, then the thrower, which is given the bomb template and a small
 * pool of ready-made blasts; buildSpecialModeParticles makes the falling flakes and the rising
 * flames. The explosion, the blasts and the mode particles start unseen or stopped and wait for
 * other code to set them off through a trigger or the pointers handed out here.
 */
#include "scene/BombObjects.hpp"

#include <memory>

#include "assets/GameArt.hpp"
#include "engine/render/AnimationClip.hpp"
#include "engine/render/Gradient.hpp"
#include "engine/render/AnimationSetters.hpp"
#include "engine/render/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/core/World.hpp"
#include "play/Bomb.hpp"
#include "play/BombBlast.hpp"
#include "play/BombSpawner.hpp"
#include "scene/PlayObjects.hpp"

namespace zest {

namespace {

// A bomb of mass 1 falls at gravity 9.81 × 0.7: thrown up with 6 to 9 it peaks 2.6 to 5.9 units
// above the bottom edge, in the lower half of the field. A bag at full gravity, thrown up with 12,
// peaks some 7 units up.
constexpr float kBombGravityScale = 0.7f;
constexpr float kBombRadius = 0.45f;
constexpr float kCriticalStrikeRadius = 1.3f;
constexpr float kBagRadius = 0.5f;
constexpr float kFuseVolume = 0.45f;
// Used for the length of the explosion clip and for its last keys, so the fade ends exactly when
// the clip does.
constexpr float kExplosionTime = 0.5f;
// Where the arcade mode's "-10" shows: the thrower stands high in the middle of the field.
constexpr Vec2 kThrowerPosition{0, 2.5f};
constexpr Vec2 kFuseTip{0.44f, 0.60f};
constexpr float kFieldHalfWidth = 12;  // wider than the widest screen (21:9, 11.7 units)
constexpr int kBlasts = 3;  // cuts overlapping in one stroke

/// The explosion: a flash that swells and fades when "explode" is set, and rests unseen otherwise.
void explosion(World& w, GameObject& bomb, const BombSprites& s) {
    GameObject& fx = w.createTemplate("Explosion", &bomb);
    auto& flash = addSprite(fx, s.flash, play_order::kFlash);
    flash.color = Color{1, 0.9f, 0.55f, 0};
    flash.blend = BlendMode::Additive;
    // A clip of no length with one key per track: it puts scale and alpha at 0, so what the
    // explosion left behind is cleared on the return to rest.
    auto rest = std::make_shared<AnimationClip>("Rest", 0.0f);
    rest->track("", anim::localScale, 1).key(0, {0});
    rest->track("", anim::spriteAlpha, 1).key(0, {0});
    auto blast = std::make_shared<AnimationClip>("Explode", kExplosionTime);
    // Swells fast from 0.4 to 1.8 in the first 0.15 s, then more slowly to 2.4. The alpha holds at
    // 1 until 0.1 s and reaches 0 at 0.5 s, so the jump back to scale 0 in Rest is not seen.
    blast->track("", anim::localScale, 1).key(0, {0.4f}).key(0.15f, {1.8f}).key(kExplosionTime, {2.4f});
    blast->track("", anim::spriteAlpha, 1).key(0, {1}).key(0.1f, {1}).key(kExplosionTime, {0});
    auto& animator = fx.AddComponent<Animator>();
    animator.addState("Rest", rest).onTrigger("explode", "Explode");
    animator.addState("Explode", blast).then("Rest");
}

/// The burning fuse: a spark at the fuse's tip that flickers while the bomb is out.
void fuseSpark(World& w, GameObject& bomb, const BombSprites& s) {
    GameObject& spark = w.createTemplate(Bomb::kSparkName, &bomb);
    spark.transform().localPosition = kFuseTip;
    auto& r = addSprite(spark, s.spark, play_order::kFlash);
    r.blend = BlendMode::Additive;
    auto flicker = std::make_shared<AnimationClip>("Flicker", 0.24f, true);
    // The last keys repeat the first ones (scale 0.5, alpha 1), so the looping clip starts over
    // without a jump.
    flicker->track("", anim::localScale, 1).key(0, {0.5f}).key(0.06f, {0.75f}).key(0.12f, {0.45f}).key(0.18f, {0.7f}).key(0.24f, {0.5f});
    flicker->track("", anim::spriteAlpha, 1).key(0, {1}).key(0.12f, {0.7f}).key(0.24f, {1});
    spark.AddComponent<Animator>().addState("Flicker", flicker);
}

GameObject& bombTemplate(World& w, const BombSprites& s, AudioClipRef fuse) {
    GameObject& t = w.createTemplate("Bomb");
    t.setTag("bomb");
    auto& rb = t.AddComponent<Rigidbody2D>();
    rb.gravityScale = kBombGravityScale;
    t.AddComponent<CircleCollider2D>(kBombRadius, true);
    addSprite(t, s.bomb, play_order::kBomb);
    auto& channel = t.AddComponent<AudioSource>();
    channel.clip = std::move(fuse);
    channel.loop = true;
    channel.volume = kFuseVolume;
    t.AddComponent<Bomb>();
    // Other children are added after this call; one added before it would take the explosion's
    // place as first child.
    explosion(w, t, s);  // the first child
    addCriticalStrikeArea(w, t, kCriticalStrikeRadius);
    fuseSpark(w, t, s);
    return t;
}

GameObject& coinBagTemplate(World& w, const BombSprites& s) {
    GameObject& t = w.createTemplate("CoinBag");
    t.setTag("coinBag");
    t.AddComponent<Rigidbody2D>();
    t.AddComponent<CircleCollider2D>(kBagRadius, true);
    addSprite(t, s.coinBag, play_order::kBomb);
    GameObject& fx = w.createTemplate("Coin Burst", &t);
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.main.duration = 0.5f;
    ps.main.looping = false;
    ps.main.playOnAwake = false;
    ps.main.startLifetime = {0.6f, 1.0f};
    ps.main.startSpeed = {3.5f, 7.5f};
    ps.main.startSize = {0.38f, 0.55f};  // coins you can count, not dots
    ps.main.startRotation = {0, 360};
    ps.main.startAngularVelocity = {-360, 360};
    ps.main.startColor = Color::white();  // the coin's own gold
    ps.main.gravityModifier = 1;
    // In world space the coins, once thrown, do not follow the bag as it moves on.
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.main.maxParticles = 24;
    // There is no steady stream: coins come only from the burst, whose 10 is just the starting
    // count. With maxParticles at 24, a larger burst would not show in full.
    ps.emission.rateOverTime = 0;
    ps.emission.setBurst(0, {0, 10});  // the cut sets one particle per coin
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.2f;
    ps.renderer.sprite = s.coin;
    ps.renderer.sortingOrder = play_order::kCoin;
    return t;
}

// The common part of a blast's three particle systems: no looping, no play on awake and a rate of
// 0, so they give out nothing by themselves. Lifetime, speed, size and particle limit are left to
// the caller, which sets them on the returned reference.
ParticleSystem& burst(World& w, const char* name, GameObject& parent, const Sprite* sprite, int order) {
    GameObject& o = w.create(name, &parent);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.main.looping = false;
    ps.main.playOnAwake = false;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = 0;
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.3f;
    ps.renderer.sprite = sprite;
    ps.renderer.sortingOrder = order;
    return ps;
}

/// One cut bomb's look (see BombBlast): sprites at rest unseen, particle systems fired by Emit.
BombBlast& bombBlast(World& w, GameObject& parent, const BombSprites& s) {
    // The parts are children of this root and the BombBlast keeps plain pointers to them, so
    // removing one part alone would leave a pointer dangling.
    GameObject& root = w.create("BombBlast", &parent);
    BombBlast& blast = root.AddComponent<BombBlast>();

    // Smoke under the flash, debris and embers over the fruits.
    ParticleSystem& smoke = burst(w, "Smoke", root, s.smoke, play_order::kSmoke);
    smoke.main.startLifetime = {0.9f, 1.5f};
    smoke.main.startSpeed = {0.5f, 2.2f};
    smoke.main.startSize = {1.1f, 2.0f};
    smoke.main.startRotation = {0, 360};
    smoke.main.startAngularVelocity = {-60, 60};
    smoke.main.startColor = {Color{0.12f, 0.1f, 0.1f, 0.95f}, Color{0.3f, 0.27f, 0.25f, 0.85f}};
    // Slightly negative gravity lets the smoke drift upwards, while the debris and embers below
    // have positive values and fall.
    smoke.main.gravityModifier = -0.05f;
    smoke.main.maxParticles = 20;
    smoke.sizeOverLifetime.enabled = true;
    smoke.sizeOverLifetime.size = LinearCurve(0.6f, 1.7f);
    smoke.colorOverLifetime.enabled = true;
    // White in each key, so the dark tones stay with startColor and only the alpha changes. It
    // ends at 0, so a puff does not vanish abruptly when its lifetime is over.
    smoke.colorOverLifetime.color = Gradient({{0, Color{1, 1, 1, 0.9f}}, {0.4f, Color{1, 1, 1, 0.75f}}, {1, Color{1, 1, 1, 0}}});
    blast.smoke = &smoke;

    ParticleSystem& debris = burst(w, "Debris", root, s.debris, play_order::kBlast);
    debris.main.startLifetime = {0.5f, 0.9f};
    debris.main.startSpeed = {4.0f, 9.0f};
    debris.main.startSize = {0.2f, 0.4f};
    debris.main.startRotation = {0, 360};
    debris.main.startAngularVelocity = {-720, 720};
    debris.main.startColor = {Color{0.09f, 0.08f, 0.09f, 1}, Color{0.35f, 0.12f, 0.08f, 1}};
    debris.main.gravityModifier = 1.2f;
    debris.main.maxParticles = 20;
    blast.debris = &debris;

    ParticleSystem& embers = burst(w, "Embers", root, s.ember, play_order::kBlast);
    embers.main.startLifetime = {0.35f, 0.75f};
    embers.main.startSpeed = {5.0f, 12.0f};
    embers.main.startSize = {0.2f, 0.45f};
    embers.main.startColor = {Color{1, 0.95f, 0.6f, 1}, Color{1, 0.45f, 0.08f, 1}};
    embers.main.gravityModifier = 0.6f;
    embers.main.maxParticles = 32;
    // Embers shrink to a fifth of their size instead of fading, unlike the smoke, which grows
    // while it thins out.
    embers.sizeOverLifetime.enabled = true;
    embers.sizeOverLifetime.size = LinearCurve(1.0f, 0.2f);
    embers.renderer.blend = BlendMode::Additive;
    blast.embers = &embers;

    // Makes one glowing sprite under the root. The colours passed in below have alpha 0, so each
    // sprite stays unseen until its alpha is raised through the pointer kept in the blast.
    auto additive = [&](const char* name, const Sprite* sprite, Color c, int order) {
        GameObject& o = w.create(name, &root);
        auto& r = addSprite(o, sprite, order);
        r.color = c;
        r.blend = BlendMode::Additive;
        return &r;
    };
    blast.flash = additive("Flash", s.flash, Color{1, 0.93f, 0.7f, 0}, play_order::kBlast);
    blast.ring = additive("Shockwave", s.shockwave, Color{1, 0.8f, 0.45f, 0}, play_order::kBlast);
    // The white-out covers the widest field from wherever the bomb is (8 texels at 100 a unit).
    blast.whiteOut = additive("WhiteOut", s.white, Color{1, 1, 1, 0}, play_order::kWhiteOut);
    // Eight texels at 100 a unit are 0.08 units; times 600 that is 48, or 24 to each side of the
    // bomb. A bomb at one end of the 24-unit field therefore still has the far end covered.
    blast.whiteOut->gameObject().transform().localScale = {600, 600};
    return blast;
}

}  // namespace

// Some fields do not carry the name of their picture: ember takes particle_spark and debris takes
// particle_drop, while spark is bomb_spark. Check the pairs here before renaming a picture in the
// atlas.
BombSprites artBombSprites(const art::GameArt& art) {
    const SpriteAtlas& atlas = art.atlas();
    BombSprites s;
    s.bomb = atlas.find("bomb");
    s.spark = atlas.find("bomb_spark");
    s.flake = atlas.find("particle_flake");
    s.flame = atlas.find("particle_flame");
    s.flash = atlas.find("flash");
    s.coinBag = atlas.find("coin_bag");
    s.coin = atlas.find("particle_coin");
    s.shockwave = atlas.find("shockwave");
    s.smoke = atlas.find("particle_smoke");
    s.ember = atlas.find("particle_spark");
    s.debris = atlas.find("particle_drop");
    s.white = atlas.find("white");
    return s;
}

// The bomb template has to exist before the thrower is given it; the bag template is only handed
// back to the caller. The fuse clip is moved into the bomb, so it cannot be used here afterwards.
BombObjects buildBombObjects(World& w, const BombSprites& s, AudioClipRef fuse) {
    BombObjects out;
    out.bombTemplate = &bombTemplate(w, s, std::move(fuse));
    out.coinBagTemplate = &coinBagTemplate(w, s);
    GameObject& thrower = w.create("BombSpawner");
    thrower.transform().setPosition(kThrowerPosition);
    BombSpawner& bs = thrower.AddComponent<BombSpawner>();
    bs.bombPref = out.bombTemplate;
    out.bombSpawner = &bs;
    {
        // Ids of their own: the look of a cut leaves every other object's id as it was.
        World::AsideIds aside(w);
        // The guard lasts until the closing brace, so the root and its blasts have to be created
        // inside this block; objects made after it are numbered as usual again.
        GameObject& blasts = w.create("BombBlasts");
        for (int i = 0; i < kBlasts; ++i) bs.blasts.push_back(&bombBlast(w, blasts, s));
    }
    return out;
}

// Each particle limit leaves room for the rate times the longest lifetime: 28 flakes a second for
// up to 7 s make 196 of 200, and 110 flames a second for up to 1.4 s make 154 of 220. Raising a
// rate or a lifetime means checking maxParticles too, or the stream will show gaps.
SpecialModeParticles buildSpecialModeParticles(World& w, const BombSprites& s) {
    SpecialModeParticles out;
    {
        GameObject& obj = w.create("FreezeModeParticle");
        // On the widest screen half the height is 11.7 × 9 / 21, about 5 units, so at 5.6 the
        // flakes start above the top edge and drift into view.
        obj.transform().setPosition({0, 5.6f});
        auto& ps = obj.AddComponent<ParticleSystem>();
        ps.main.playOnAwake = false;  // played by the freeze
        ps.main.looping = true;
        ps.main.startLifetime = {5, 7};
        ps.main.startSpeed = {0.6f, 1.4f};
        ps.main.startSize = {0.12f, 0.3f};
        ps.main.startRotation = {0, 360};
        ps.main.startAngularVelocity = {-40, 40};
        ps.main.startColor = {Color{0.75f, 0.92f, 1, 0.9f}, Color{1, 1, 1, 0.6f}};
        ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
        ps.main.maxParticles = 200;
        ps.emission.rateOverTime = 28;
        ps.shape.type = ParticleSystem::ShapeType::Edge;
        ps.shape.radius = kFieldHalfWidth;
        ps.shape.rotation = 180;  // downwards
        ps.renderer.sprite = s.flake;
        ps.renderer.blend = BlendMode::Additive;
        ps.renderer.sortingOrder = play_order::kCoin;
        out.freeze = &ps;
    }
    {
        GameObject& obj = w.create("FrenzyModeParticle");
        // A little below the bottom edge, at about -5, so the flames rise into view with their
        // roots hidden. The edge shape is not turned here: without the flakes' 180 degrees it
        // emits upwards.
        obj.transform().setPosition({0, -5.4f});
        auto& ps = obj.AddComponent<ParticleSystem>();
        ps.main.playOnAwake = false;  // played by the frenzy
        ps.main.looping = true;
        // Flames licking up the bottom edge, tall enough to read at a glance.
        ps.main.startLifetime = {0.8f, 1.4f};
        ps.main.startSpeed = {2.5f, 5.0f};
        ps.main.startSize = {0.9f, 1.7f};
        ps.main.startColor = {Color{1, 0.45f, 0.08f, 0.95f}, Color{1, 0.8f, 0.2f, 0.9f}};
        ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
        ps.main.maxParticles = 220;
        ps.emission.rateOverTime = 110;
        ps.shape.type = ParticleSystem::ShapeType::Edge;
        ps.shape.radius = kFieldHalfWidth;
        ps.sizeOverLifetime.enabled = true;
        ps.sizeOverLifetime.size = LinearCurve(1.0f, 0.1f);
        ps.renderer.sprite = s.flame;
        ps.renderer.blend = BlendMode::Additive;
        ps.renderer.sortingOrder = play_order::kCoin;
        out.frenzy = &ps;
    }
    return out;
}

}  // namespace zest
