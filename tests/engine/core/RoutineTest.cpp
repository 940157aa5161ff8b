// Routines, scheduled operations and fixed steps against the game time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

constexpr float kFrame = 1 / 60.0f;

// The routines leave numbered marks, so a test can tell how far each one got: 1 and 2 around a
// game-time wait, 3 after a real-time wait, 10 to 12 for single frames, 20 and 21 around stopping
// itself.
class Host : public Behaviour {
    ZEST_COMPONENT(Host)
    std::vector<int> marks;
    int fixedSteps = 0;
    int pings = 0;

    // Invoke and its relatives find the method by this string. A name that was not registered is
    // reported as an error.
    Host() { RegisterInvoke("Ping", &Host::Ping); }
    void Ping() { ++pings; }
    void FixedUpdate() override { ++fixedSteps; }

    Routine WaitGame(float s) {
        marks.push_back(1);
        co_await WaitForSeconds{s};
        marks.push_back(2);
    }
    Routine WaitReal(float s) {
        co_await WaitForSecondsRealtime{s};
        marks.push_back(3);
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame{};
            marks.push_back(10 + i);
        }
    }
    Routine StopsItself() {
        StopAllCoroutines();
        marks.push_back(20);  // the step it is in still finishes
        co_await NextFrame{};
        marks.push_back(21);  // never runs
    }
};

struct Fixture {
    World world;
    Host* host;
    Fixture() {
        host = &world.create("host").AddComponent<Host>();
        // Gets the first frame out of the way, so the tests count frames from a host that has
        // already started.
        world.frame(kFrame);  // Start
    }
    // Checks after each frame and counts from 1, so the result is the number of frames that had to
    // run. Gives -1 when the limit passes without success.
    int framesUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            world.frame(kFrame);
            if (done()) return i;
        }
        return -1;
    }
};

// The frame counts come from 60 / scale: at 0.55 a game second lasts 60 / 0.55, about 109 frames.
// At scale 0 game time stands still and the wait has no end.
struct ScaleCase {
    float scale;
    int gameFrames;  // frames until a 1 s game-time wait ends (-1: never within the limit)
};

class TimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScale, GameTimeWaitsFollowTheScaleAndRealTimeWaitsDoNot) {
    Fixture f;
    f.world.time.timeScale = GetParam().scale;
    f.host->StartCoroutine(f.host->WaitGame(1.0f));
    f.host->StartCoroutine(f.host->WaitReal(1.0f));
    auto has = [&](int m) { return std::find(f.host->marks.begin(), f.host->marks.end(), m) != f.host->marks.end(); };
    int real = -1, game = -1;
    // 200 frames leave room beyond the slowest finite case of 109. The first frame in which a mark
    // is seen is kept; later frames do not overwrite it.
    for (int i = 1; i <= 200; ++i) {
        f.world.frame(kFrame);
        if (real < 0 && has(3)) real = i;
        if (game < 0 && has(2)) game = i;
    }
    EXPECT_EQ(real, 60);
    if (GetParam().gameFrames < 0) {
        EXPECT_EQ(game, -1);
    } else {
        // One frame of tolerance, because the sum of scaled frame times may cross 1 s a frame
        // early or late.
        EXPECT_NEAR(game, GetParam().gameFrames, 1);
    }
}

TEST_P(TimeScale, FixedStepsRunAtFiftyPerSecondOfGameTime) {
    Fixture f;
    f.world.time.timeScale = GetParam().scale;
    // Drops the steps made in the fixture's own first frame.
    f.host->fixedSteps = 0;
    for (int i = 0; i < 120; ++i) f.world.frame(kFrame);
    // 120 frames are 2 s, so 100 steps at full scale, 55 at 0.55 and none at 0.
    EXPECT_NEAR(f.host->fixedSteps, std::round(100 * GetParam().scale), 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScale,
                         ::testing::Values(ScaleCase{1.0f, 60}, ScaleCase{0.55f, 109}, ScaleCase{0.0f, -1}));

TEST(Routines, FirstStepRunsAtOnceAndNextFrameWaitsOneFrameEach) {
    Fixture f;
    f.host->StartCoroutine(f.host->WaitGame(0.5f));
    // StartCoroutine runs the body up to its first co_await before it returns, so mark 1 is there
    // without a frame.
    EXPECT_EQ(f.host->marks, (std::vector<int>{1}));
    f.host->marks.clear();
    f.host->StartCoroutine(f.host->Frames());
    // Frames() suspends before its first mark, so starting it leaves nothing. The earlier WaitGame
    // is still pending, but its 0.5 s are far longer than the three frames run here.
    EXPECT_TRUE(f.host->marks.empty());
    f.world.frame(kFrame);
    EXPECT_EQ(f.host->marks, (std::vector<int>{10}));
    f.world.frame(kFrame);
    f.world.frame(kFrame);
    EXPECT_EQ(f.host->marks, (std::vector<int>{10, 11, 12}));
}

TEST(Routines, StoppedRoutinesNeverRunTheirRemainingSteps) {
    Fixture f;
    RoutineId id = f.host->StartCoroutine(f.host->WaitGame(0.1f));
    EXPECT_TRUE(f.world.routines().isRunning(id));
    f.host->StopCoroutine(id);
    EXPECT_FALSE(f.world.routines().isRunning(id));
    f.host->StartCoroutine(f.host->StopsItself());
    // 30 frames are 0.5 s, well past the 0.1 s wait, so mark 2 would have appeared had the stopped
    // routine still been alive.
    for (int i = 0; i < 30; ++i) f.world.frame(kFrame);
    EXPECT_EQ(f.host->marks, (std::vector<int>{1, 20}));
    EXPECT_EQ(f.world.routines().running(), 0u);
}

TEST(Routines, SwitchingTheOwnerOffOrDestroyingItStopsItsRoutines) {
    Fixture f;
    f.host->StartCoroutine(f.host->WaitGame(0.1f));
    f.host->gameObject().SetActive(false);
    // Switching back on does not revive the routine: after half a second mark 2 is still missing.
    f.host->gameObject().SetActive(true);
    for (int i = 0; i < 30; ++i) f.world.frame(kFrame);
    EXPECT_EQ(f.host->marks, (std::vector<int>{1}));
    f.host->StartCoroutine(f.host->WaitGame(0.1f));
    EXPECT_EQ(f.world.routines().running(), 1u);
    f.world.Destroy(f.host->gameObject());
    // Destroy takes effect at the end of the frame, so the count is read after one has run.
    f.world.frame(kFrame);
    EXPECT_EQ(f.world.routines().running(), 0u);
}

TEST(Routines, SteadyRoutinesReuseTheirFrames) {
    Fixture f;
    for (int i = 0; i < 10; ++i) f.host->StartCoroutine(f.host->Frames());
    // Lets the first ten routines finish, which takes three frames, so their memory is free for
    // reuse before the allocations are counted. The 200 routines started afterwards must not add
    // one.
    for (int i = 0; i < 5; ++i) f.world.frame(kFrame);
    size_t before = routine_pool::heapAllocations();
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 10; ++i) f.host->StartCoroutine(f.host->Frames());
        for (int i = 0; i < 5; ++i) f.world.frame(kFrame);
    }
    EXPECT_EQ(routine_pool::heapAllocations(), before);
}

TEST(Invoke, RunsAfterItsDelayInGameTimeAndCanBeCancelled) {
    Fixture f;
    f.host->Invoke("Ping", 0.5f);
    EXPECT_TRUE(f.host->IsInvoking("Ping"));
    f.world.time.timeScale = 0;
    for (int i = 0; i < 60; ++i) f.world.frame(kFrame);
    EXPECT_EQ(f.host->pings, 0);
    f.world.time.timeScale = 1;
    // The whole 0.5 s, 30 frames, is still to come after the pause: the second spent at scale 0
    // counted for nothing.
    EXPECT_EQ(f.framesUntil([&] { return f.host->pings == 1; }), 30);
    EXPECT_FALSE(f.host->IsInvoking("Ping"));

    f.host->Invoke("Ping", 0.2f);
    f.host->CancelInvoke("Ping");
    EXPECT_FALSE(f.host->IsInvoking());
    for (int i = 0; i < 30; ++i) f.world.frame(kFrame);
    EXPECT_EQ(f.host->pings, 1);
}

TEST(Invoke, RepeatsAndAnUnknownNameIsLoggedNotRun) {
    Fixture f;
    std::vector<std::string> errors;
    f.world.log.setTap([&](std::string_view t, bool err) {
        if (err) errors.emplace_back(t);
    });
    f.host->InvokeRepeating("Ping", 0.0f, 0.25f);
    for (int i = 0; i < 60; ++i) f.world.frame(kFrame);
    EXPECT_EQ(f.host->pings, 5);  // at 0, 0.25, 0.5, 0.75 and 1.0 s
    f.host->CancelInvoke();
    f.host->Invoke("Nope", 0.1f);
    // The error comes from the Invoke call itself, before a frame runs, and nothing is left
    // waiting.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(f.host->IsInvoking());
}

TEST(FrameTime, DeltaIsCappedAndScaled) {
    World w;
    w.time.timeScale = 0.5f;
    w.frame(2.0f);
    // A 2 s frame is cut to 1/3 s first and then scaled by 0.5, which gives 1/6 s of game time.
    EXPECT_FLOAT_EQ(w.time.unscaledDeltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(w.time.deltaTime, 1.0f / 6.0f);
}

}  // namespace

namespace {

/// A scene whose one behaviour starts three routines that note their number when they resume.
class Starter : public Behaviour {
    ZEST_COMPONENT(Starter)
    std::vector<int>* order = nullptr;
    void Start() override {
        for (int i = 0; i < 3; ++i) StartCoroutine(Note(i));
    }
    Routine Note(int i) {
        co_await NextFrame{};
        order->push_back(i);
    }
};

/// The order a built scene's routines resume in, after `history` started and stopped routines of an
/// earlier scene.
std::vector<int> orderAfter(const std::function<void(Host&)>& history) {
    World w;
    std::vector<int> order;
    w.registerScene("Before", [](World& world) { world.create("host").AddComponent<Host>(); });
    // order is set right after AddComponent, in time for Start, which runs in a later frame, and
    // for the resumed routines that write through it.
    w.registerScene("S", [&order](World& world) { world.create("starter").AddComponent<Starter>().order = &order; });
    w.loadSceneNow("Before");
    w.frame(kFrame);
    // The host is the one root object of "Before", so front() finds it.
    history(*w.roots().front()->GetComponent<Host>());
    w.frame(kFrame);
    w.LoadScene("S");
    w.frame(kFrame);  // built at its end
    w.frame(kFrame);  // Start: the routines begin
    w.frame(kFrame);  // they resume
    return order;
}

}  // namespace

TEST(Routines, ASceneBuiltAgainResumesItsRoutinesInTheOrderItStartedThemWhateverRanBefore) {
    const std::vector<int> started{0, 1, 2};
    EXPECT_EQ(orderAfter([](Host&) {}), started);
    // Routines of the scene before, finished in another order than they began: their slots are
    // free in that order.
    EXPECT_EQ(orderAfter([](Host& h) {
                  // 10 s waits outlast the few frames run here, so these routines end by being
                  // stopped. Stopping b, a, c frees their slots out of order; if resuming followed
                  // slot order, the next scene's 0, 1, 2 would come out shuffled.
                  RoutineId a = h.StartCoroutine(h.WaitGame(10));
                  RoutineId b = h.StartCoroutine(h.WaitGame(10));
                  RoutineId c = h.StartCoroutine(h.WaitGame(10));
                  h.StopCoroutine(b);
                  h.StopCoroutine(a);
                  h.StopCoroutine(c);
              }),
              started);
}
