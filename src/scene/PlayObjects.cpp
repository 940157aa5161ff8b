/*
 * Turns the art's sprites into the play field's templates and live objects. The sprites are first
 * gathered from the atlas into one struct; the builder then makes the fruit and trail templates
 * and passes their pointers, with the sprite lists and throw forces, to the live thrower and
 * blade. The fruit template holds its halves and juice burst as children, while stains, splashes
 * and markers are separate templates that it points to. The critical-strike area is added on its
 * own, to a bomb the caller passes in.
 */
#include "scene/PlayObjects.hpp"

#include <string>

#include "assets/GameArt.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/core/World.hpp"
#include "game/GameModemanager.hpp"
#include "play/BladeManager.hpp"
#include "play/Fruit.hpp"
#include "play/FruitCriticalStrike.hpp"
#include "play/FruitSlice.hpp"
#include "play/FruitSpawner.hpp"

namespace zest {

namespace {

// Throw forces for a body of mass 1 under gravity 9.81 × 0.7: an ordinary fruit peaks between the
// middle of the field and 1.5 units under its top edge (half-height 5); a special fruit, at gravity
// scale 0.2, floats up about 7.5 units and takes some 5 s to come back down.
constexpr float kMinFruitForceY = 8.3f;
constexpr float kMaxFruitForceY = 10.8f;
constexpr float kSpecialFruitForce = 5.4f;
constexpr float kFruitRadius = 0.55f;
constexpr float kBladeRadius = 0.25f;

GameObject& spriteTemplate(World& w, const char* name, const Sprite* sprite, int order) {
    GameObject& t = w.createTemplate(name);
    addSprite(t, sprite, order);
    return t;
}

// The burst is a child template of the fruit and stays idle: it neither loops nor plays on waking,
// so the returned system has to be played by whoever holds it.
ParticleSystem& juiceBurst(World& w, GameObject& parent, const PlaySprites& s) {
    GameObject& fx = w.createTemplate("Juice", &parent);
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.main.duration = 0.4f;
    ps.main.looping = false;
    ps.main.playOnAwake = false;
    ps.main.startLifetime = {0.35f, 0.7f};
    ps.main.startSpeed = {1.5f, 4.5f};
    ps.main.startSize = {0.08f, 0.22f};
    ps.main.gravityModifier = 0.6f;
    // World space lets drops already in flight keep their own path when the fruit moves on.
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.main.maxParticles = 24;
    ps.emission.rateOverTime = 0;
    // With the steady rate at zero the drops come from this burst, and its 18 fit under the cap of
    // 24.
    ps.emission.setBurst(0, {0, 18});
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.3f;
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = LinearCurve(1.0f, 0.2f);
    ps.renderer.sprite = s.juiceDrop;
    ps.renderer.sortingOrder = play_order::kJuice;
    return ps;
}

/// A special fruit's effect, made a child of the fruit when it becomes special: a glow behind it,
/// the special fruit's own picture over it, and particles around it.
GameObject& specialEffect(World& w, const char* name, const Sprite* picture, const Sprite* particle,
                          const PlaySprites& s, Color tint) {
    GameObject& fx = w.createTemplate(name);
    auto& glow = addSprite(fx, s.glow, play_order::kSpecialAura);
    glow.color = tint;
    glow.blend = BlendMode::Additive;
    fx.transform().localScale = {2.2f, 2.2f};
    GameObject& look = w.createTemplate("Picture", &fx);
    // Cancels the parent's scale: 2.2 × 1 / 2.2 = 1, so the glow is enlarged while the picture
    // keeps its own size. Change both numbers together.
    look.transform().localScale = {1 / 2.2f, 1 / 2.2f};
    // One above the fruit: the glow at 9 lies behind the fruit at 10, and this picture at 11
    // covers it.
    addSprite(look, picture, play_order::kFruit + 1);
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.main.looping = true;
    ps.main.startLifetime = {0.5f, 0.9f};
    ps.main.startSpeed = {0.3f, 1.0f};
    ps.main.startSize = {0.1f, 0.22f};
    ps.main.startColor = tint;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.main.maxParticles = 40;
    // At 30 a second and at most 0.9 s of life, about 27 particles live at once, below the cap of
    // 40.
    ps.emission.rateOverTime = 30;
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.3f;
    ps.shape.emitFromEdge = true;
    ps.renderer.sprite = particle;
    ps.renderer.blend = BlendMode::Additive;
    ps.renderer.sortingOrder = play_order::kJuice;
    return fx;
}

// Assembles the fruit and links its parts by pointer: the fruit knows its halves, burst and marks,
// and each half knows the fruit.
GameObject& fruitTemplate(World& w, const PlaySprites& s) {
    GameObject& t = w.createTemplate("Fruit");
    t.setTag("fruit");
    // The body comes first: it is put at rest when the fruit leaves the pool, before the fruit adds
    // its spin.
    auto& rb = t.AddComponent<Rigidbody2D>();
    rb.gravityScale = Fruit::kPlayGravityScale;
    auto& area = t.AddComponent<CircleCollider2D>(kFruitRadius, true);
    area.category = kFruitCategory;
    // The mask is every bit but the fruits' own, so a fruit still meets colliders of other
    // categories, such as the blade's.
    area.collidesWith = ~kFruitCategory;
    // Calling front() on an empty list is undefined, so a missing list gives null, which draws
    // nothing. The halves below do the same.
    addSprite(t, s.fruits.empty() ? nullptr : s.fruits.front(), play_order::kFruit);
    Fruit& fruit = t.AddComponent<Fruit>();

    for (int i = 0; i < 2; ++i) {
        GameObject& half = w.createTemplate(i == 0 ? "Half 0" : "Half 1", &t);
        // The body has to be on the half before the slice is wired, because its pointer is fetched
        // from the half with GetComponent.
        half.AddComponent<Rigidbody2D>();
        auto& r = addSprite(half, s.halves.empty() ? nullptr : s.halves.front(), play_order::kHalf);
        r.flipX = i == 1;  // the second half is the mirror of the first
        auto& slice = half.AddComponent<FruitSlice>();
        slice.FruitSliceRB = half.GetComponent<Rigidbody2D>();
        slice.sliceSpriteRenderer = &r;
        slice.parentFruit = &fruit;
        // The halves start switched off, so an uncut fruit shows just its whole picture.
        half.SetActive(false);
        // The order matters: index 0 is the plain half and index 1 the mirrored one.
        fruit.currentFruitSlices.push_back(&slice);
    }
    fruit.FruitSliceParticlEffect = &juiceBurst(w, t, s);

    // Made without a parent, unlike the halves, so these marks are not part of the fruit's own
    // tree.
    GameObject& stain = spriteTemplate(w, "Fruit Stain", s.stain, play_order::kStain);
    GameObject& splash = spriteTemplate(w, "Fruit Splash", s.splash, play_order::kSplash);
    // Tagged so tools list them with the other play objects; nothing cuts them (no trigger area).
    stain.setTag("stain");
    splash.setTag("splash");
    GameObject& miss = spriteTemplate(w, "Miss Marker", s.missMarker, play_order::kMarker);
    GameObject& critical = spriteTemplate(w, "Critical Marker", s.criticalMarker, play_order::kMarker);
    fruit.MainFruitSplashPref = &stain;
    fruit.DirFruitSplashPref = &splash;
    fruit.FruitMissIndicator = &miss;
    fruit.CriticlSSliceIndicator = &critical;
    return t;
}

GameObject& trailTemplate(World& w, const PlaySprites& s) {
    GameObject& t = w.createTemplate("Blade Trail");
    auto& trail = t.AddComponent<TrailRenderer>();
    trail.time = 0.18f;
    trail.minVertexDistance = 0.04f;
    trail.startWidth = 0.32f;
    trail.endWidth = 0;
    // Colour runs from head to tail while the width narrows from 0.32 to 0, so the trail ends in a
    // point.
    trail.colorGradient = Gradient(s.trailHead, s.trailTail);
    trail.sprite = s.trail;
    trail.blend = BlendMode::Additive;
    trail.sortingOrder = play_order::kTrail;
    return t;
}

}  // namespace

// Takes the left half alone from each fruit, since the fruit template flips it for the other side.
PlaySprites artPlaySprites(const art::GameArt& art) {
    const SpriteAtlas& atlas = art.atlas();
    const art::ArtBook& book = art.book();
    PlaySprites s;
    for (const art::FruitArt& f : book.fruits) {
        s.fruits.push_back(atlas.find(f.whole));
        // Whole and half are pushed in the same pass, so index i names the same fruit in both
        // lists.
        s.halves.push_back(atlas.find(f.halfLeft));
    }
    s.startFruit = atlas.find(book.start.whole);
    s.startHalf = atlas.find(book.start.halfLeft);
    for (const art::FruitArt& f : book.modes) {
        s.modeFruits.push_back(atlas.find(f.whole));
        s.modeHalves.push_back(atlas.find(f.halfLeft));
    }
    s.stain = atlas.find("stain_0");
    s.splash = atlas.find("splash_dir");
    s.juiceDrop = atlas.find("particle_drop");
    s.missMarker = atlas.find("life_x_lost");
    s.criticalMarker = atlas.find("title_critical");
    s.glow = atlas.find("glow");
    s.freezeFruit = atlas.find(book.freeze.whole);
    s.frenzyFruit = atlas.find(book.frenzy.whole);
    s.freezeParticle = atlas.find("particle_flake");
    s.frenzyParticle = atlas.find("particle_flame");
    s.trail = atlas.find("trail");
    // Without blades in the book, the struct's default trail colours stay.
    if (!book.blades.empty()) {
        s.trailHead = book.blades.front().head;
        s.trailTail = book.blades.front().tail;
    }
    return s;
}

PlayObjects buildPlayObjects(World& w, const PlaySprites& s) {
    PlayObjects out;
    // The templates come first because the thrower and the blade below are given pointers to them.
    out.fruitTemplate = &fruitTemplate(w, s);
    out.trailTemplate = &trailTemplate(w, s);

    GameObject& modes = w.create("GameModemanager");
    out.modes = &modes.AddComponent<GameModemanager>();

    GameObject& thrower = w.create("FruitSpawner");
    FruitSpawner& fs = thrower.AddComponent<FruitSpawner>();
    fs.FruitTypes = s.fruits;
    fs.FruitSliceTypes = s.halves;
    fs.StartFruitType = s.startFruit;
    fs.StartFruitSliceType = s.startHalf;
    fs.GameModeFruitTypes = s.modeFruits;
    fs.GameModeFruitSliceTypes = s.modeHalves;
    // Position is the only thing that tells the two effects apart here: freeze at 0, frenzy at 1.
    fs.SpecialFruitEffects = {
        &specialEffect(w, "Freeze Effect", s.freezeFruit, s.freezeParticle, s, Color{0.55f, 0.85f, 1, 0.9f}),
        &specialEffect(w, "Frenzy Effect", s.frenzyFruit, s.frenzyParticle, s, Color{1, 0.6f, 0.2f, 0.9f})};
    fs.fruitPref = out.fruitTemplate;
    fs.minFruitSpawnForceY = kMinFruitForceY;
    fs.maxFruitSpawnForceY = kMaxFruitForceY;
    fs.SpecialFruitSpawnForce = kSpecialFruitForce;
    out.fruitSpawner = &fs;

    GameObject& blade = w.create("Blade");
    auto& rb = blade.AddComponent<Rigidbody2D>();
    // A kinematic body is not moved by gravity or forces, so the blade stays where it is put.
    rb.bodyType = BodyType::Kinematic;
    blade.AddComponent<CircleCollider2D>(kBladeRadius, true);
    BladeManager& bm = blade.AddComponent<BladeManager>();
    bm.bladeFXPref = out.trailTemplate;
    out.blade = &bm;
    return out;
}

SpriteRenderer& addSprite(GameObject& obj, const Sprite* sprite, int order) {
    auto& r = obj.AddComponent<SpriteRenderer>(sprite);
    r.sortingOrder = order;
    return r;
}

GameObject& addCriticalStrikeArea(World& w, GameObject& bomb, float radius) {
    // The area is made the same way as its bomb: a template child for a template, a live child for
    // a live bomb.
    GameObject& area = bomb.isTemplate() ? w.createTemplate("Critical Strike Area", &bomb)
                                         : w.create("Critical Strike Area", &bomb);
    area.AddComponent<CircleCollider2D>(radius, true);
    area.AddComponent<FruitCriticalStrike>();
    return area;
}

}  // namespace zest
