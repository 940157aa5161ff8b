#pragma once
// Work a front end does after its first frame is on screen, a small step at a time within a time
// budget per frame: what start-up leaves for later (sounds not needed yet, art not on the first
// screen) never lengthens one frame by much. Drawing and sound only: a job never changes play, and
// whatever play or the screen needs before its job has run is made at once by its owner (the job
// then finds it done).
#include <functional>
#include <string>
#include <vector>

namespace zest {

class LaterWork {
public:
    /// One small step of a job; true while the job has more steps.
    using Step = std::function<bool()>;
    /// Queues a job after those queued before; a job of a name already queued is not added again.
    void add(std::string name, Step step);
    /// Runs steps, job after job, until `budgetMs` have passed on `nowMs` (looked at after each
    /// step; at least one step a call while work is left). True while work is left.
    bool run(double budgetMs, double (*nowMs)());
    /// Runs every step there is (tools and tests).
    void finish();
    bool idle() const { return jobs_.empty(); }

private:
    struct Job {
        std::string name;
        Step step;
    };
    std::vector<Job> jobs_;
};

/// The process's one queue.
LaterWork& laterWork();

}  // namespace zest
