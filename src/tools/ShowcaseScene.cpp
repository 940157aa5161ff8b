/*
 * Fills a world with samples of the game's art: sprites and effects in world space, then a canvas
 * with a mock HUD. The small helpers create an object, set up its components and return a
 * reference, through which the builder adjusts what their defaults do not cover. Movement is left
 * to ShowcaseMotion, which works from the clock. What covers what in the world is set by sorting
 * order, from the background at -100 up to the blade's glow at 41.
 */
#include "tools/ShowcaseScene.hpp"

#include <algorithm>
#include <string>

#include "assets/GameArt.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/core/World.hpp"
#include "scene/SceneWidgets.hpp"
#include "tools/ShowcaseMotion.hpp"

namespace zest {
namespace {

using scene::image;

using art::GameArt;

// Replaces the alpha, so one already in the colour is dropped, not multiplied.
Color alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

SpriteRenderer& spriteAt(World& w, const char* name, const std::string& sprite, Vec2 at, int order,
                         Color c = Color::white(), float scale = 1) {
    GameObject& o = w.create(name);
    o.transform().localPosition = at;
    o.transform().localScale = {scale, scale};
    auto& r = o.AddComponent<SpriteRenderer>(&GameArt::shared().sprite(sprite));
    r.sortingOrder = order;
    r.color = c;
    return r;
}

ShowcaseMotion& thrown(World& w, const std::string& sprite, Vec2 from, Vec2 velocity, float spin, float phase, int order) {
    SpriteRenderer& r = spriteAt(w, sprite.c_str(), sprite, from, order);
    auto& m = r.gameObject().AddComponent<ShowcaseMotion>();
    m.origin = from, m.velocity = velocity, m.spin = spin, m.phase = phase, m.period = 3.2f;
    return m;
}

ParticleSystem& particles(World& w, const char* name, Vec2 at, const std::string& sprite, Color a, Color b, bool additive) {
    GameObject& o = w.create(name);
    o.transform().localPosition = at;
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.main.duration = 1.0f;
    ps.main.looping = true;
    ps.main.startLifetime = {0.5f, 1.1f};
    ps.main.startSpeed = {1.0f, 3.5f};
    ps.main.startSize = {0.1f, 0.3f};
    ps.main.startRotation = {0, 360};
    ps.main.startColor = ParticleSystem::StartColor(a, b);
    ps.main.gravityModifier = additive ? -0.05f : 0.35f;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    // 45 particles a second that live at most 1.1 seconds make about 50 at once, which stays under
    // this cap.
    ps.main.maxParticles = 80;
    ps.emission.rateOverTime = 45;
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 0.3f;
    ps.renderer.sprite = &GameArt::shared().sprite(sprite);
    ps.renderer.blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    ps.renderer.sortingOrder = 30;
    return ps;
}

// The offset is counted from the anchor, a fraction of the parent: {0, 1} is its top-left corner,
// where a negative y leads down into it.
GameObject& ui(World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& o = w.create(name, &parent);
    o.AddComponent<RectTransform>().place(anchor, pos, size);
    return o;
}

// The text stretches over its parent, so the parent's box decides where it sits and the alignment
// places it inside. The returned Text lets a caller replace the brown outline, as Play and Shop
// do.
Text& label(World& w, GameObject& parent, const char* text, int size, const char* font, Color c, TextAnchor align) {
    GameObject& o = w.create("Text", &parent);
    o.AddComponent<RectTransform>().stretch();
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.font = font;
    t.color = c;
    t.alignment = align;
    t.outline.enabled = true;
    t.outline.color = Color{0.12f, 0.05f, 0.02f, 1};
    t.outline.distance = {3, -3};
    t.shadow.enabled = true;
    t.shadow.color = Color{0, 0, 0, 0.45f};
    t.shadow.distance = {0, -5};
    return t;
}

}  // namespace

// The fixed indices below need at least one background, two blades and six fruits in the art book.
void buildShowcase(World& w) {
    const GameArt& art = GameArt::shared();
    art.install(w);
    const art::ArtBook& book = art.book();

    // The background covers the view whatever its aspect.
    {
        SpriteRenderer& bg = spriteAt(w, "Background", book.backgrounds[0].sprite, {0, 0}, -100);
        Vec2 half = w.camera.halfExtents();
        Vec2 size = bg.sprite->size();
        // The larger ratio wins, so one side fits and the other overlaps. For a view of 20 by 10
        // and a sprite of 16 by 9 the ratios are 1.25 and 1.11, and 1.25 gives 20 by 11.25. It is
        // worked out once, from the camera as it is at build time.
        float k = std::max(2 * half.x / size.x, 2 * half.y / size.y);
        bg.gameObject().transform().localScale = {k, k};
    }
    // Stains and splashes where fruits were cut.
    const auto& f = book.fruits;
    spriteAt(w, "Stain", "stain_0", {-4.6f, 1.2f}, -50, alpha(f[3].juice, 0.85f), 1.6f);
    spriteAt(w, "Stain", "stain_1", {3.8f, -1.6f}, -50, alpha(f[1].juice, 0.85f), 1.4f);
    spriteAt(w, "Stain", "stain_2", {0.8f, 2.6f}, -50, alpha(f[4].juice, 0.85f), 1.2f);
    spriteAt(w, "Splash", "splash_dir", {-2.8f, -2.2f}, -49, alpha(f[5].juice, 0.9f), 1.4f)
        .gameObject().transform().localRotation = 25;

    // Fruits and halves in flight.
    for (size_t i = 0; i < f.size(); ++i) {
        float x = -7.0f + float(i) * 1.75f;
        // Starts are 1.75 apart from x = -7. Those left of the middle drift right and the others
        // left; i = 4 starts at x = 0 and goes left. The phase of 0.35 seconds per fruit spreads
        // them along their arcs, where equal phases would launch them as one row.
        thrown(w, f[i].whole, {x, -5.6f}, {x < 0 ? 0.9f : -0.9f, 10.6f + 0.3f * float(i % 3)}, 90 + 20 * float(i), 0.35f * float(i), 10);
    }
    // Both halves share a phase, so they restart together, 0.3 apart, and part at 1.2 + 1.0 = 2.2
    // units per second while spinning opposite ways.
    thrown(w, f[0].halfLeft, {-1.5f, -5.6f}, {-1.2f, 10.2f}, -60, 1.1f, 11);
    thrown(w, f[0].halfRight, {-1.2f, -5.6f}, {1.0f, 10.4f}, 70, 1.1f, 11);
    thrown(w, f[3].halfLeft, {2.5f, -5.6f}, {-0.8f, 9.8f}, -80, 2.0f, 11);
    thrown(w, book.freeze.whole, {5.8f, -5.6f}, {-1.0f, 11.2f}, 40, 0.8f, 10);
    thrown(w, std::string("coin_bag"), {-5.6f, -5.6f}, {1.4f, 11.0f}, 30, 1.6f, 12);

    // A bomb with a burning fuse.
    SpriteRenderer& bomb = spriteAt(w, "Bomb", "bomb", {3.2f, 1.0f}, 13);
    bomb.gameObject().transform().localRotation = -12;
    {
        GameObject& spark = w.create("Spark", &bomb.gameObject());
        // The offset is in the bomb's space, so the spark follows the bomb's tilt. Flicker writes
        // only scale and rotation and leaves this position alone.
        spark.transform().localPosition = {0.44f, 0.60f};
        auto& r = spark.AddComponent<SpriteRenderer>(&art.sprite("bomb_spark"));
        r.blend = BlendMode::Additive;
        r.sortingOrder = 14;
        auto& m = spark.AddComponent<ShowcaseMotion>();
        m.kind = ShowcaseMotion::Kind::Flicker;
        m.baseScale = 0.9f;
    }

    // The blade: a trail in the Ember colours with a glow at its head.
    {
        const art::BladeArt& blade = book.blades[1];
        GameObject& b = w.create("Blade");
        auto& m = b.AddComponent<ShowcaseMotion>();
        m.kind = ShowcaseMotion::Kind::FigureEight;
        // With the default extent of {6, 2.5} the loop spans x from -6 to 6 and y from -3 to 2.
        m.origin = {0, -0.5f};
        m.period = 2.4f;
        auto& trail = b.AddComponent<TrailRenderer>();
        trail.time = 0.25f;
        trail.startWidth = 0.42f;
        trail.endWidth = 0.0f;
        trail.minVertexDistance = 0.04f;
        trail.colorGradient = Gradient(alpha(blade.head, 1.0f), alpha(blade.tail, 0.0f));
        trail.sprite = &art.sprite("trail");
        trail.blend = BlendMode::Additive;
        trail.sortingOrder = 40;
        auto& glow = b.AddComponent<SpriteRenderer>(&art.sprite("glow"));
        glow.color = blade.glow;
        glow.blend = BlendMode::Additive;
        glow.sortingOrder = 41;
        // FigureEight writes only the position, so this scale stays as set.
        b.transform().localScale = {0.8f, 0.8f};
    }
    particles(w, "Juice", {-4.6f, 1.2f}, "particle_drop", f[3].juice, alpha(f[3].juice, 0.6f), false);
    particles(w, "Sparkles", {5.2f, 2.4f}, "particle_spark", Color{1, 0.95f, 0.6f, 1}, Color{0.6f, 0.9f, 1, 1}, true);

    // The interface.
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& score = ui(w, "Score", canvas, {0, 1}, {40, -36}, {380, 150});
    image(score, "panel_dark", Color{1, 1, 1, 0.9f}, true);
    GameObject& fruitIcon = ui(w, "Icon", score, {0, 0.5f}, {30, 8}, {90, 90});
    image(fruitIcon, f[3].whole);
    GameObject& digits = ui(w, "Digits", score, {0, 0.5f}, {130, 14}, {230, 90});
    label(w, digits, "128", 84, "ui", Color{1, 0.93f, 0.35f, 1}, TextAnchor::MiddleLeft);
    GameObject& best = ui(w, "Best", score, {0, 0}, {130, 8}, {230, 44});
    label(w, best, "Best 342", 36, "ui", Color{0.8f, 0.9f, 1, 1}, TextAnchor::MiddleLeft);

    for (int i = 0; i < 3; ++i) {
        // x runs -300, -214, -128: icons 84 wide at a step of 86 leave 2 between them, and the
        // last one is shown as lost.
        GameObject& life = ui(w, "Life", canvas, {1, 1}, {-300 + 86.0f * float(i), -80}, {84, 84});
        image(life, i == 2 ? "life_x_lost" : "life_x");
    }
    GameObject& pause = ui(w, "Pause", canvas, {1, 1}, {-70, -190}, {104, 104});
    image(pause, "button_round_orange");
    image(ui(w, "Glyph", pause, {0.5f, 0.55f}, {0, 0}, {56, 56}), "icon_pause");

    GameObject& logo = ui(w, "Logo", canvas, {0.5f, 1}, {0, -150}, {560, 250});
    image(logo, "logo");
    image(ui(w, "Combo", canvas, {0.5f, 0.5f}, {-520, 60}, {380, 110}), "combo_3");
    image(ui(w, "Critical", canvas, {0.5f, 0.5f}, {560, -40}, {360, 110}), "title_critical");

    // Play and Shop are here for their look: no click call is attached to them.
    GameObject& play = ui(w, "Play", canvas, {0.5f, 0}, {-190, 120}, {340, 130});
    image(play, "button_green", Color::white(), true);
    label(w, play, "Play", 64, "title", Color::white(), TextAnchor::MiddleCenter).outline.color = Color{0.05f, 0.25f, 0.05f, 1};
    GameObject& shop = ui(w, "Shop", canvas, {0.5f, 0}, {190, 120}, {340, 130});
    image(shop, "button_orange", Color::white(), true);
    image(ui(w, "Glyph", shop, {0, 0.5f}, {70, 6}, {64, 64}), "icon_shop");
    label(w, ui(w, "Label", shop, {0.5f, 0.5f}, {30, 4}, {200, 100}), "Shop", 60, "title", Color::white(),
          TextAnchor::MiddleCenter)
        .outline.color = Color{0.35f, 0.15f, 0.0f, 1};
    GameObject& coins = ui(w, "Coins", canvas, {0, 0}, {40, 30}, {300, 90});
    image(coins, "panel_dark", Color{1, 1, 1, 0.85f}, true);
    image(ui(w, "Coin", coins, {0, 0.5f}, {20, 0}, {64, 64}), "coin");
    label(w, ui(w, "Amount", coins, {0, 0.5f}, {100, 2}, {190, 80}), "1,250", 52, "ui", Color{1, 0.9f, 0.3f, 1},
          TextAnchor::MiddleLeft);
}

void registerShowcaseScene(World& world) { world.registerScene("Showcase", [](World& w) { buildShowcase(w); }); }

}  // namespace zest
