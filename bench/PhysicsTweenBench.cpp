// Fixed-step physics and tween updates of a steady play field: the cost of one step or update and
// the heap allocations it makes once the field is running (the target is 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/core/World.hpp"

using namespace zest;
namespace bench = ::bench;

namespace {

class ContactCounter : public Behaviour {
    ZEST_COMPONENT(ContactCounter)
public:
    // Points at a tally shared by several components and is not owned. It must be set before the
    // first contact, because the handler dereferences it unchecked.
    int* enters = nullptr;
    void OnTriggerEnter2D(Collider2D&) override { ++*enters; }
};

/// 10 fruits and 6 bombs (each with a critical-strike area) thrown up again whenever they fall out,
/// and a blade circling through them.
struct Field {
    World world;
    // Each ContactCounter holds the address of this member, so a Field has to stay where it was
    // constructed; in a copied or moved one they would still write to the old place.
    int enters = 0;
    GameObject* blade = nullptr;
    // Borrowed from objects made in world, and used by advance without a null check, so none of
    // them may be destroyed while the field runs.
    std::vector<Rigidbody2D*> bodies;
    int step = 0;

    Field() {
        for (int i = 0; i < 16; ++i) {
            GameObject& o = world.create(i < 10 ? "Fruit" : "Bomb");
            // Eight columns from x = -4 to x = 3, each body 0.3 higher than the one before: body 9
            // starts at (-3, -2.3), in the same column as body 1.
            o.transform().localPosition = {float(i % 8) - 4, -5.0f + float(i) * 0.3f};
            auto& rb = o.AddComponent<Rigidbody2D>();
            rb.gravityScale = 0.7f;
            o.AddComponent<CircleCollider2D>(0.5f);
            o.AddComponent<ContactCounter>().enters = &enters;
            // The area is a child of the bomb with three times the radius of the bomb's own
            // collider. It is not added to bodies, so only the bomb itself is rethrown.
            if (i >= 10) world.create("CriticalArea", &o).AddComponent<CircleCollider2D>(1.5f);
            bodies.push_back(&rb);
        }
        blade = &world.create("Blade");
        blade->AddComponent<Rigidbody2D>().bodyType = BodyType::Kinematic;
        blade->AddComponent<CircleCollider2D>(0.25f);
        blade->AddComponent<ContactCounter>().enters = &enters;
    }

    void advance() {
        ++step;
        float a = float(step) * 0.3f;
        // The blade follows an ellipse 8 wide and 4 high, at 0.3 radians per step, so a round
        // takes about 21 steps. It is moved before the physics step, which therefore sees the new
        // position.
        blade->transform().localPosition = {4 * std::cos(a), 2 * std::sin(a)};
        for (size_t i = 0; i < bodies.size(); ++i) {
            Rigidbody2D& rb = *bodies[i];
            if (rb.transform().localPosition.y < -6) {
                rb.transform().localPosition = {float(i % 8) - 4, -5};
                rb.stop();
                // Odd bodies are pushed to the right and even ones to the left, so columns cross
                // on the way and contacts keep changing.
                rb.AddForce({i % 2 ? 0.7f : -0.7f, 11}, ForceMode2D::Impulse);
                rb.AddTorque(3, ForceMode2D::Impulse);
            }
        }
        world.physics().step(0.02f);
    }
};

// The count spans the whole timed loop and is divided by the iterations, so a rare allocation
// shows as a fraction: 5 in 1000 steps read as 0.005. The "enters" figure is a running total that
// includes the 2000 warm-up steps, so it grows with the number of iterations.
void PhysicsSteadyStep(benchmark::State& state) {
    Field field;
    for (int i = 0; i < 2000; ++i) field.advance();  // every list at its working size
    bench::startCountingAllocations();
    for (auto _ : state) field.advance();
    const std::size_t allocations = bench::stopCountingAllocations();
    state.counters["allocs/step"] = double(allocations) / double(state.iterations());
    state.counters["colliders"] = double(field.world.physics().colliderCount());
    state.counters["enters"] = double(field.enters);
}
BENCHMARK(PhysicsSteadyStep);

/// 40 endless yoyo tweens on transforms and values, and 4 looping sequences.
void TweensSteadyUpdate(benchmark::State& state) {
    World world;
    TweenSystem& t = world.tweens();
    float sink = 0;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = world.create("o");
        t.scale(o, 2, 0.5f + 0.01f * float(i)).loops(-1, LoopType::Yoyo).ease(Ease::OutBack);
        t.value(0, 1, 0.7f, [&sink](float v) { sink += v; }, o.id()).loops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& o = world.create("title");
        // One pass takes 0.8 s: the move of 0.3 s with the shorter scale beside it, a pause of 0.2
        // s, the callback, then the rotation of 0.3 s.
        t.sequence()
            .append(t.localMoveY(o, 1, 0.3f))
            .join(t.scale(o, 1.5f, 0.2f))
            .appendInterval(0.2f)
            .appendCallback([&sink] { sink += 1; })
            .append(t.localRotate(o, 5, 0.3f))
            .loops(-1, LoopType::Yoyo);
    }
    // Ten seconds of game time. The longest single tween lasts 0.7 s, so every tween and sequence
    // has turned round several times before counting starts.
    for (int i = 0; i < 600; ++i) t.update(1 / 60.0f, 1 / 60.0f);
    bench::startCountingAllocations();
    for (auto _ : state) t.update(1 / 60.0f, 1 / 60.0f);
    const std::size_t allocations = bench::stopCountingAllocations();
    // Makes the sum count as used, so the compiler cannot drop the work of the callbacks that feed
    // it.
    benchmark::DoNotOptimize(sink);
    state.counters["allocs/update"] = double(allocations) / double(state.iterations());
    state.counters["tweens"] = double(t.activeCount());
}
BENCHMARK(TweensSteadyUpdate);

}  // namespace
