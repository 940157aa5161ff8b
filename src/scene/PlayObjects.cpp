#include "scene/PlayObjects.hpp"

#include <memory>
#include <string>

#include "engine/CircleCollider2D.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Rigidbody2D.hpp"
#include "engine/Sprite.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Texture2D.hpp"
#include "engine/TrailRenderer.hpp"
#include "engine/World.hpp"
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

SpriteRenderer& addSprite(GameObject& obj, const Sprite* sprite, int order) {
    auto& r = obj.AddComponent<SpriteRenderer>(sprite);
    r.sortingOrder = order;
    return r;
}

GameObject& spriteTemplate(World& w, const char* name, const Sprite* sprite, int order) {
    GameObject& t = w.createTemplate(name);
    addSprite(t, sprite, order);
    return t;
}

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
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.main.maxParticles = 24;
    ps.emission.rateOverTime = 0;
    ps.emission.setBurst(0, {0, 18});
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.3f;
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = LinearCurve(1.0f, 0.2f);
    ps.renderer.sprite = s.juiceDrop;
    ps.renderer.sortingOrder = play_order::kJuice;
    return ps;
}

GameObject& specialEffect(World& w, const char* name, const Sprite* aura, const PlaySprites& s, Color tint) {
    GameObject& fx = w.createTemplate(name);
    addSprite(fx, aura, play_order::kSpecialAura).color = tint;
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.main.looping = true;
    ps.main.startLifetime = {0.5f, 0.9f};
    ps.main.startSpeed = {0.3f, 1.0f};
    ps.main.startSize = {0.06f, 0.16f};
    ps.main.startColor = tint;
    ps.main.maxParticles = 40;
    ps.emission.rateOverTime = 30;
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.6f;
    ps.shape.emitFromEdge = true;
    ps.renderer.sprite = s.sparkle;
    ps.renderer.blend = BlendMode::Additive;
    ps.renderer.sortingOrder = play_order::kJuice;
    return fx;
}

GameObject& fruitTemplate(World& w, const PlaySprites& s) {
    GameObject& t = w.createTemplate("Fruit");
    t.setTag("fruit");
    // The body comes first: it is put at rest when the fruit leaves the pool, before the fruit adds
    // its spin.
    auto& rb = t.AddComponent<Rigidbody2D>();
    rb.gravityScale = Fruit::kPlayGravityScale;
    t.AddComponent<CircleCollider2D>(kFruitRadius, true);
    addSprite(t, s.fruits.empty() ? nullptr : s.fruits.front(), play_order::kFruit);
    Fruit& fruit = t.AddComponent<Fruit>();

    for (int i = 0; i < 2; ++i) {
        GameObject& half = w.createTemplate(i == 0 ? "Half 0" : "Half 1", &t);
        half.AddComponent<Rigidbody2D>();
        auto& r = addSprite(half, s.halves.empty() ? nullptr : s.halves.front(), play_order::kHalf);
        r.flipX = i == 1;  // the second half is the mirror of the first
        auto& slice = half.AddComponent<FruitSlice>();
        slice.FruitSliceRB = half.GetComponent<Rigidbody2D>();
        slice.sliceSpriteRenderer = &r;
        slice.parentFruit = &fruit;
        half.SetActive(false);
        fruit.currentFruitSlices.push_back(&slice);
    }
    fruit.FruitSliceParticlEffect = &juiceBurst(w, t, s);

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
    trail.colorGradient = Gradient(s.trailHead, s.trailTail);
    trail.sprite = s.trail;
    trail.blend = BlendMode::Additive;
    trail.sortingOrder = play_order::kTrail;
    return t;
}

/// A disc of `fill` on a square texture; the juice colour goes to texel (5, 5), outside the drawn
/// rect when `margin` > 5.
const Sprite* disc(std::vector<std::unique_ptr<Sprite>>& keep, const char* name, int size, int margin, Color fill,
                   Color juice) {
    const int side = size + 2 * margin;
    auto tex = std::make_shared<Texture2D>(side, side, name, Color::clear());
    const float c = float(side) * 0.5f, r = float(size) * 0.5f;
    for (int y = margin; y < margin + size; ++y)
        for (int x = margin; x < margin + size; ++x) {
            float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
            if (dx * dx + dy * dy <= r * r) tex->SetPixel(x, y, fill);
        }
    tex->SetPixel(5, 5, juice);
    auto s = std::make_unique<Sprite>();
    s->name = name;
    s->texture = tex;
    s->rect = {margin, margin, size, size};
    keep.push_back(std::move(s));
    return keep.back().get();
}

}  // namespace

const PlaySprites& placeholderPlaySprites() {
    static std::vector<std::unique_ptr<Sprite>> keep;
    static const PlaySprites sprites = [] {
        PlaySprites s;
        const Color juices[] = {{0.86f, 0.1f, 0.12f, 1}, {1, 0.6f, 0.05f, 1}, {0.55f, 0.85f, 0.15f, 1},
                                {0.95f, 0.85f, 0.2f, 1}, {0.55f, 0.2f, 0.6f, 1}};
        for (const Color& j : juices) {
            s.fruits.push_back(disc(keep, "fruit", 110, 9, j, j));
            s.halves.push_back(disc(keep, "fruit half", 90, 9, Color::lerp(j, Color::white(), 0.35f), j));
        }
        const Color white = Color::white();
        s.stain = disc(keep, "stain", 150, 0, white, white);
        s.splash = disc(keep, "splash", 120, 0, white, white);
        s.juiceDrop = disc(keep, "juice drop", 16, 0, white, white);
        s.missMarker = disc(keep, "miss marker", 60, 0, Color{0.9f, 0.1f, 0.1f, 1}, white);
        s.criticalMarker = disc(keep, "critical marker", 80, 0, Color{1, 0.2f, 0.8f, 1}, white);
        s.freezeAura = disc(keep, "freeze aura", 170, 0, white, white);
        s.frenzyAura = disc(keep, "frenzy aura", 170, 0, white, white);
        s.sparkle = disc(keep, "sparkle", 12, 0, white, white);
        return s;
    }();
    return sprites;
}

PlayObjects buildPlayObjects(World& w, const PlaySprites& s) {
    PlayObjects out;
    out.fruitTemplate = &fruitTemplate(w, s);
    out.trailTemplate = &trailTemplate(w, s);

    GameObject& modes = w.create("GameModemanager");
    out.modes = &modes.AddComponent<GameModemanager>();

    GameObject& thrower = w.create("FruitSpawner");
    FruitSpawner& fs = thrower.AddComponent<FruitSpawner>();
    fs.FruitTypes = s.fruits;
    fs.FruitSliceTypes = s.halves;
    fs.SpecialFruitEffects = {&specialEffect(w, "Freeze Effect", s.freezeAura, s, Color{0.55f, 0.85f, 1, 0.9f}),
                              &specialEffect(w, "Frenzy Effect", s.frenzyAura, s, Color{1, 0.6f, 0.2f, 0.9f})};
    fs.fruitPref = out.fruitTemplate;
    fs.minFruitSpawnForceY = kMinFruitForceY;
    fs.maxFruitSpawnForceY = kMaxFruitForceY;
    fs.SpecialFruitSpawnForce = kSpecialFruitForce;
    out.fruitSpawner = &fs;

    GameObject& blade = w.create("Blade");
    auto& rb = blade.AddComponent<Rigidbody2D>();
    rb.bodyType = BodyType::Kinematic;
    blade.AddComponent<CircleCollider2D>(kBladeRadius, true);
    BladeManager& bm = blade.AddComponent<BladeManager>();
    bm.bladeFXPref = out.trailTemplate;
    out.blade = &bm;
    return out;
}

GameObject& addCriticalStrikeArea(World& w, GameObject& bomb, float radius) {
    GameObject& area = bomb.isTemplate() ? w.createTemplate("Critical Strike Area", &bomb)
                                         : w.create("Critical Strike Area", &bomb);
    area.AddComponent<CircleCollider2D>(radius, true);
    area.AddComponent<FruitCriticalStrike>();
    return area;
}

}  // namespace zest
