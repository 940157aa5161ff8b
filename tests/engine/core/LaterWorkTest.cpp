// Work left for after the first frame: steps within a frame's time budget, jobs in order.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/LaterWork.hpp"

using namespace zest;

namespace {

double clockMs = 0;
double now() { return clockMs; }

/// A job of `steps` steps, each taking `ms` on the test's clock, writing its letter into `log`.
LaterWork::Step job(std::string& log, char letter, int steps, double ms) {
    return [&log, letter, left = steps, ms]() mutable {
        clockMs += ms;
        log += letter;
        return --left > 0;
    };
}

TEST(LaterWork, StepsRunInOrderWithinTheBudgetAndAtLeastOneAFrame) {
    struct Case {
        double stepMs, budgetMs;
        const char* frames;  // the steps each run does, runs apart by '|'
    };
    const Case cases[] = {
        {1.0, 2.5, "aaa|bb"},  // three steps reach the budget; the next run goes on with the next job
        {0.5, 10.0, "aaabb"},   // everything in one frame
        {5.0, 2.0, "a|a|a|b|b"},  // a step longer than the budget: still one a frame
    };
    for (const Case& c : cases) {
        LaterWork work;
        std::string log;
        work.add("a", job(log, 'a', 3, c.stepMs));
        work.add("b", job(log, 'b', 2, c.stepMs));
        work.add("a", job(log, 'x', 9, c.stepMs));  // already queued: not added again
        std::string frames;
        for (int frame = 0; frame < 10 && !work.idle(); ++frame) {
            if (frame > 0) frames += '|';
            log.clear();
            const bool left = work.run(c.budgetMs, now);
            frames += log;
            EXPECT_EQ(left, !work.idle());
        }
        EXPECT_EQ(frames, c.frames) << "step " << c.stepMs << " ms, budget " << c.budgetMs << " ms";
        EXPECT_FALSE(work.run(c.budgetMs, now));  // nothing left: no step runs
    }
}

TEST(LaterWork, FinishRunsEveryStepLeft) {
    LaterWork work;
    std::string log;
    work.add("a", job(log, 'a', 2, 100));
    work.add("b", job(log, 'b', 3, 100));
    work.finish();
    EXPECT_EQ(log, "aabbb");
    EXPECT_TRUE(work.idle());
}

}  // namespace
