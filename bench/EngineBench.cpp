// One engine frame of a busy scene: 30 bodies under gravity, 6 trigger areas, 10 looping tweens,
// 10 routines waiting in game time, 40 interface widgets. Reports the CPU time per frame and the
// heap allocations per steady frame (the target is none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/Tween.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/core/World.hpp"
#if __has_include("engine/ui/Canvas.hpp")
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
// Defined only where the interface headers exist; without them the scene is built without its
// canvas and widgets, and the frame time covers less work.
#define ZEST_BENCH_WIDGETS 1
#endif

using namespace zest;

namespace {

/// Throws its body up again once it has fallen out, like a thrower with a pool.
class Rethrow : public Behaviour {
    ZEST_COMPONENT(Rethrow)
public:
    Rigidbody2D* body = nullptr;
    // Looked up once and kept, so that Update does not search the components on each throw. The
    // object needs a Rigidbody2D by the time this runs.
    void Awake() override { body = gameObject().GetComponent<Rigidbody2D>(); }
    void Update() override {
        if (transform().position().y < -6) {
            // The new height of -5 lies above the -6 limit and the new velocity points upwards, so
            // one fall leads to one throw rather than a throw on each following frame.
            transform().setPosition({world().random.Range(-7.0f, 7.0f), -5.0f});
            body->velocity = {world().random.Range(-2.0f, 2.0f), world().random.Range(9.0f, 12.0f)};
        }
    }
};

/// Blinks a counter forever in game time.
class Ticker : public Behaviour {
    ZEST_COMPONENT(Ticker)
public:
    int ticks = 0;
    void Start() override { StartCoroutine(Tick()); }
    Routine Tick() {
        // The loop never ends by itself; the routine is suspended at the wait and resumes after a
        // quarter of a second of game time, about 15 frames at 60 per second.
        for (;;) {
            co_await WaitForSeconds{0.25f};
            ++ticks;
        }
    }
};

class Counter : public Behaviour {
    ZEST_COMPONENT(Counter)
public:
    int contacts = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++contacts; }
};

void buildBusyScene(World& w) {
    // The scope lasts until the function returns, so it covers every object and component made
    // below.
    World::BuildScope scope(w);
    for (int i = 0; i < 30; ++i) {
        GameObject& o = w.create("Body " + std::to_string(i));
        o.setTag("fruit");
        // Positions and speeds differ per body, so they do not all fall out in the same frame.
        // Body 0 starts at (-7, -5) with an upward speed of 10, body 29 at (7.5, -2.1) with 11.45.
        o.transform().setPosition({-7.0f + 0.5f * i, -5.0f + 0.1f * i});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.velocity = {0.2f * (i % 5), 10.0f + 0.05f * i};
        auto& c = o.AddComponent<CircleCollider2D>();
        c.radius = 0.4f;
        c.isTrigger = true;
        o.AddComponent<Rethrow>();
        o.AddComponent<Counter>();
    }
    for (int i = 0; i < 6; ++i) {
        GameObject& t = w.create("Area " + std::to_string(i));
        // The six areas stand in a row from x = -6 to x = 6, across the paths of the thrown
        // bodies, so trigger contacts keep starting and ending.
        t.transform().setPosition({-6.0f + 2.4f * i, 0.5f});
        auto& rb = t.AddComponent<Rigidbody2D>();
        rb.bodyType = BodyType::Kinematic;
        auto& c = t.AddComponent<CircleCollider2D>();
        c.radius = 0.8f;
        c.isTrigger = true;
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& o = w.create("Tweened " + std::to_string(i));
        // Durations run from 0.40 to 0.85 s, which keeps the ten tweens from turning round in
        // step.
        w.tweens().scale(o, 1.3f, 0.4f + 0.05f * i).loops(-1, LoopType::Yoyo);
        w.create("Ticker " + std::to_string(i)).AddComponent<Ticker>();
    }
#ifdef ZEST_BENCH_WIDGETS
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        GameObject& widget = w.create("Widget " + std::to_string(i), &canvas);
        auto& rt = widget.AddComponent<RectTransform>();
        // Ten columns and four rows: widget 23 is in column 3 of row 2 and lands at (120, 120). At
        // 120 wide and 40 apart, neighbours in a row overlap.
        rt.setAnchoredPosition({float(40 * (i % 10)), float(60 * (i / 10))});
        rt.sizeDelta = {120, 40};
        if (i % 2)
            widget.AddComponent<Image>();
        else
            widget.AddComponent<Text>().text = "Score " + std::to_string(i);
    }
#endif
}

void BM_EngineSteadyFrame(benchmark::State& state) {
    World w(7);
    buildBusyScene(w);
    // These 240 frames are four seconds of game time. Allocations made while containers first grow
    // fall in here and stay out of the steady figure.
    for (int i = 0; i < 240; ++i) w.frame(1 / 60.0f);  // warm up: pools, lists and contacts settle
    size_t frames = 0, allocations = 0;
    for (auto _ : state) {
        // Counting is switched on and off around the frame alone, so the benchmark's own
        // bookkeeping between frames is not charged to the engine.
        bench::startCountingAllocations();
        w.frame(1 / 60.0f);
        allocations += bench::stopCountingAllocations();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_EngineSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
