/*
 * Keeps named jobs in a queue and works on the front one until its step returns false, then erases
 * it and moves on to the next.
 */
#include "engine/core/LaterWork.hpp"

#include <algorithm>

namespace zest {

void LaterWork::add(std::string name, Step step) {
    if (std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.name == name; })) return;
    jobs_.push_back({std::move(name), std::move(step)});
}

bool LaterWork::run(double budgetMs, double (*nowMs)()) {
    const double start = nowMs();
    while (!jobs_.empty()) {
        if (!jobs_.front().step()) jobs_.erase(jobs_.begin());
        // Checked after the step, so even a budget of 0 gets one step done.
        if (nowMs() - start >= budgetMs) break;
    }
    return !jobs_.empty();
}

void LaterWork::finish() {
    while (!jobs_.empty())
        if (!jobs_.front().step()) jobs_.erase(jobs_.begin());
}

LaterWork& laterWork() {
    static LaterWork work;
    return work;
}

}  // namespace zest
