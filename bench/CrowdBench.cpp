// How the engine scales with many objects: the classic field (ten fruits, the blade swiping) with K
// extra fruit-sized trigger bodies in the air (filtered as the game's fruits are), thrown up from the bottom edge across the field's
// width and thrown again when they fall out. Reports the CPU time of a whole frame; the time per
// doubling of K shows the growth (linear: 2×).
#include <benchmark/benchmark.h>

#include <vector>

#include "ClassicPlay.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/core/Random.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "scene/PlayObjects.hpp"

namespace {

struct Crowd {
    std::vector<zest::Rigidbody2D*> bodies;
    zest::Random random{7};

    Crowd(zest::World& world, int count) {
        for (int i = 0; i < count; ++i) {
            zest::GameObject& o = world.create("Extra fruit");
            auto& rb = o.AddComponent<zest::Rigidbody2D>();
            auto& c = o.AddComponent<zest::CircleCollider2D>(0.55f, true);
            c.category = zest::kFruitCategory;  // as the game's fruits
            c.collidesWith = ~zest::kFruitCategory;
            bodies.push_back(&rb);
            throwUp(rb, random.Range(-6.0f, 6.0f));
        }
    }
    void throwUp(zest::Rigidbody2D& rb, float y) {
        rb.transform().localPosition = {random.Range(-8.0f, 8.0f), y};
        rb.stop();
        rb.AddForce({random.Range(-1.5f, 1.5f), random.Range(10.0f, 14.0f)}, zest::ForceMode2D::Impulse);
    }
    void rethrowFallen() {
        for (zest::Rigidbody2D* rb : bodies)
            if (rb->transform().localPosition.y < -7) throwUp(*rb, -6);
    }
};

void PlayFrameWithExtraFruits(benchmark::State& state) {
    bench::ClassicPlay play(false);
    Crowd crowd(*play.world, int(state.range(0)));
    for (int i = 0; i < 120; ++i) {  // the crowd spread over its arcs
        crowd.rethrowFallen();
        play.next();
    }
    for (auto _ : state) {
        crowd.rethrowFallen();
        play.measuredNext();
    }
    state.counters["contacts"] = double(play.world->physics().contactCount());
    state.counters["allocs_per_quiet_frame"] = play.allocationsPerQuietFrame();
}
BENCHMARK(PlayFrameWithExtraFruits)->Arg(0)->Arg(80)->Arg(160)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

}  // namespace
