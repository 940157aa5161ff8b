// Particle systems: bursts and rates, lifetimes, Stop letting particles finish, simulation space,
// time scale, and determinism that leaves the game's random draws alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ParticleSystem.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Each test gets its own world, so the systems it makes advance only through the frames it runs.
// make() sets every option after AddComponent, on an object that is already active, and tests then
// override what they need before calling Play or Emit. The lifetime of 100 s outlasts every run,
// so unless a test shortens it, the particle count equals the number emitted.
class ParticleSystems : public ::testing::Test {
protected:
    /// A system that does not play by itself, with long-lived particles and no rate unless asked.
    ParticleSystem& make(const char* name = "fx") {
        auto& ps = world.create(name).AddComponent<ParticleSystem>();
        ps.main.playOnAwake = false;
        ps.main.startLifetime = 100;
        ps.emission.rateOverTime = 0;
        return ps;
    }
    // The time is rounded up to whole frames. The small margin keeps rounding in the summed float
    // from adding one frame too many. With the default step, 0.375 s is exactly three frames.
    void run(float seconds, float dt = 0.125f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) world.frame(dt);
    }
    // The number seeds the world's random draws, so every run of a test sees the same ones.
    World world{7};
};

}  // namespace

TEST_F(ParticleSystems, EmitsBurstsAndRateOverEachCycle) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleSystem::Burst> bursts;
        float duration;
        bool looping;
        int maxParticles;
        float seconds;
        int expected;
    };
    // Times are counted to the end of the last frame, so four frames reach 0.5 s and include a
    // burst set for 0.5. With a cycle of 1 s, a run of 2.5 s starts cycles at 0, 1 and 2, which
    // gives 3 × 3 = 9 particles.
    const Case cases[] = {
        {"burst at 0 on the first frame", 0, {{0, 12}}, 5, true, 100, 0.125f, 12},
        {"a later burst waits for its time", 0, {{0, 12}, {0.5f, 5}}, 5, true, 100, 0.375f, 12},
        {"both bursts", 0, {{0, 12}, {0.5f, 5}}, 5, true, 100, 0.5f, 17},
        {"rate over time", 10, {}, 5, true, 100, 1.0f, 10},
        {"a looping system repeats its bursts", 0, {{0, 3}}, 1, true, 100, 2.5f, 9},
        {"a single cycle bursts once", 0, {{0, 3}}, 1, false, 100, 2.5f, 3},
        {"capped at maxParticles", 0, {{0, 50}}, 5, true, 20, 0.125f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem& ps = make();
        ps.emission.rateOverTime = c.rate;
        ps.emission.bursts = c.bursts;
        ps.main.duration = c.duration;
        ps.main.looping = c.looping;
        ps.main.maxParticles = c.maxParticles;
        ps.Play();
        run(c.seconds);
        EXPECT_EQ(ps.particleCount(), c.expected);
        // The world is shared by all the cases, so each system is removed before the next one is
        // made.
        world.Destroy(ps.gameObject());
    }
}

TEST_F(ParticleSystems, ParticlesDieAtTheEndOfTheirLifeAndASingleCycleThenStops) {
    ParticleSystem& ps = make();
    ps.main.startLifetime = 1;
    ps.main.duration = 0.5f;
    ps.main.looping = false;
    ps.emission.setBurst(0, {0, 5});
    ps.Play();
    // At 0.75 s the cycle of 0.5 s is over but the particles, born at the start with 1 s to live,
    // are not. This is the gap in which isEmitting and isPlaying differ.
    run(0.75f);
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());  // finished emitting, particles still alive
    run(0.375f);                  // 1.125 s: past every particle's life
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isAlive());
    ps.Play();  // a finished system plays a new cycle
    run(0.125f);
    EXPECT_EQ(ps.particleCount(), 5);
}

TEST_F(ParticleSystems, StopLetsLiveParticlesFinishAndPlayStartsAgain) {
    ParticleSystem& ps = make();
    ps.main.startLifetime = 1;
    ps.main.duration = 0.25f;  // loops several times while stopped: must not burst again
    ps.emission.setBurst(0, {0, 4});
    ps.Play();
    run(0.125f);
    ps.Play();  // already playing: no restart, no second burst
    EXPECT_EQ(ps.particleCount(), 4);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isAlive());
    // 0.625 s after Play: two more cycles would have begun by now, so a count still at 4 shows
    // that stopping ended the bursts. The next 0.5 s goes past the particles' life of 1 s.
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), 4);
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isAlive());

    ps.Play();
    run(0.125f);
    EXPECT_EQ(ps.particleCount(), 4);
    // With true, Stop removes the live particles at once, without waiting for a frame.
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Emit(3);  // emitting by hand works while stopped
    EXPECT_EQ(ps.particleCount(), 3);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystems, SwitchingOffClearsAndPlayOnAwakePlaysWhenSwitchedOn) {
    ParticleSystem& ps = make();
    ps.main.playOnAwake = true;
    ps.emission.setBurst(0, {0, 6});
    // The component was added while playOnAwake still had its earlier value, so the object is
    // switched off and on to make the new setting count.
    ps.gameObject().SetActive(false);
    ps.gameObject().SetActive(true);
    run(0.125f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 6);
    // The particles go as part of switching off: no frame is run before the checks.
    ps.gameObject().SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystems, StopActionRunsOnceTheLastParticleHasDied) {
    struct Case {
        ParticleSystem::StopAction action;
        bool activeAfter, destroyedAfter;
    };
    for (const Case& c : {Case{ParticleSystem::StopAction::None, true, false},
                          Case{ParticleSystem::StopAction::Disable, false, false},
                          Case{ParticleSystem::StopAction::Destroy, true, true}}) {
        ParticleSystem& ps = make();
        ps.main.stopAction = c.action;
        ps.main.startLifetime = 0.5f;
        ps.main.duration = 0.25f;
        ps.main.looping = false;
        ps.emission.setBurst(0, {0, 3});
        ps.Play();
        // 0.375 s lies after the end of the cycle at 0.25 s and before the particles die at 0.5 s,
        // so an action tied to the end of emission would show here. The second run ends at 0.625
        // s, when all have died.
        run(0.375f);
        ASSERT_TRUE(ps.gameObject().activeSelf());  // still alive: nothing yet
        ASSERT_FALSE(ps.gameObject().destroyed());
        // The id is taken while the object still exists. After the next run a Destroy action has
        // removed it, so ps must not be used again and the object is looked up by id, which gives
        // null once it is gone.
        ObjectId id = ps.objectId();
        run(0.25f);
        GameObject* obj = world.find(id);
        EXPECT_EQ(obj == nullptr, c.destroyedAfter);
        if (obj) EXPECT_EQ(obj->activeSelf(), c.activeAfter);
        if (obj) world.Destroy(*obj);
    }
}

TEST_F(ParticleSystems, SimulationSpaceGravityAndTimeScale) {
    struct Case {
        ParticleSystem::SimulationSpace space;
        Vec2 expected;  // world position after the object moved by (5, 0)
    };
    for (const Case& c : {Case{ParticleSystem::SimulationSpace::Local, {5, 0}},
                          Case{ParticleSystem::SimulationSpace::World, {0, 0}}}) {
        ParticleSystem& ps = make();
        ps.main.simulationSpace = c.space;
        // Without speed and with a radius of 0 the particle is born at the object's position and
        // stays there, so only the object's later move can change the result. The particle has to
        // be emitted before that move.
        ps.main.startSpeed = 0;
        ps.shape.enabled = true;
        ps.shape.radius = 0;
        ps.Emit(1);
        ps.transform().localPosition = {5, 0};
        run(0.125f);
        Vec2 p = ps.worldPosition(ps.particles()[0]);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5);
        world.Destroy(ps.gameObject());
    }

    ParticleSystem& falling = make();
    falling.main.startSpeed = 0;
    falling.shape.radius = 0;
    falling.main.gravityModifier = 0.5f;
    falling.Emit(1);
    run(0.5f);
    // Gravity of 9.81 scaled by the modifier 0.5 and applied for 0.5 s gives a downward speed of
    // 2.4525.
    EXPECT_NEAR(falling.particles()[0].velocity.y, -9.81f * 0.5f * 0.5f, 1e-4);

    // Paused game time: game-time systems stand still, real-time ones go on.
    ParticleSystem& real = make("real");
    real.main.useUnscaledTime = true;
    real.emission.rateOverTime = 8;
    real.Play();
    // The rate is set only now so that the gravity check above had a single particle. Both systems
    // then have the same rate of 8 a second and differ only in the clock they follow.
    falling.emission.rateOverTime = 8;
    falling.Play();
    int before = falling.particleCount();
    // A scale of 0 stops game time, while the frames still pass their full real time: 1 s at 8 a
    // second makes 8 particles for the real-time system.
    world.time.timeScale = 0;
    run(1.0f);
    EXPECT_EQ(falling.particleCount(), before);
    EXPECT_EQ(real.particleCount(), 8);
}

TEST_F(ParticleSystems, SameSceneGivesSameParticlesWithoutTouchingTheGameRandom) {
    auto play = [](World& w) {
        auto& ps = w.create("fx").AddComponent<ParticleSystem>();
        ps.main.playOnAwake = false;
        ps.emission.rateOverTime = 0;
        ps.main.startSpeed = {1, 4};
        ps.main.startSize = {0.1f, 0.3f};
        ps.main.startColor = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
        ps.shape.type = ParticleSystem::ShapeType::Circle;
        ps.emission.setBurst(0, {0, 20});
        ps.Play();
        for (int i = 0; i < 10; ++i) w.frame(1.0f / 60);
        std::vector<float> out;
        for (auto& p : ps.particles()) {
            out.insert(out.end(), {p.position.x, p.position.y, p.size, p.color.r});
            EXPECT_GE(p.size, 0.1f);
            EXPECT_LE(p.size, 0.3f);
            EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-5);  // a blend between the two colours
        }
        return out;
    };
    World a{3}, b{3};
    std::vector<float> pa = play(a), pb = play(b);
    // 20 burst particles with four recorded values each. The size check also keeps two empty lists
    // from passing as equal.
    EXPECT_EQ(pa.size(), 80u);
    EXPECT_EQ(pa, pb);
    // A new generator with the world's seed stands at its first draw. The world's generator gives
    // the same number only if playing the particles took no draws from it.
    Random fresh{3};
    EXPECT_EQ(a.random.nextU32(), fresh.nextU32());
}
