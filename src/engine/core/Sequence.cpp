/*
 * Places tweens and callbacks on a sequence's timeline by handing them to the TweenSystem with a
 * start time. Calls return the sequence itself for chaining, and do nothing without a system.
 */
#include "engine/core/Sequence.hpp"

#include "engine/core/TweenSystem.hpp"

namespace zest {

Sequence& Sequence::append(const TweenRef& t) {
    if (auto* s = system_ ? system_->get(id_) : nullptr) system_->addItem(id_, s->seqLength, &t, {}, true);
    return *this;
}

Sequence& Sequence::join(const TweenRef& t) {
    // Starts at lastAppendAt rather than at the end, so the tween runs alongside what was appended
    // last.
    if (auto* s = system_ ? system_->get(id_) : nullptr) system_->addItem(id_, s->lastAppendAt, &t, {}, false);
    return *this;
}

Sequence& Sequence::insert(float time, const TweenRef& t) {
    if (system_) system_->addItem(id_, time, &t, {}, false);
    return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
    auto* s = system_ ? system_->get(id_) : nullptr;
    if (!s || s->started || seconds <= 0) return *this;
    // Items at 0 and 2 move to 1.5 and 3.5 for 1.5 seconds; lastAppendAt moves too, so a later
    // join still lines up.
    for (auto& item : s->items) item.at += seconds;
    s->seqLength += seconds;
    s->lastAppendAt += seconds;
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    auto* s = system_ ? system_->get(id_) : nullptr;
    // Only the length grows: the next append starts after the gap, while a join still uses the old
    // lastAppendAt.
    if (s && !s->started && seconds > 0) s->seqLength += seconds;
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (auto* s = system_ ? system_->get(id_) : nullptr) system_->addItem(id_, s->seqLength, nullptr, std::move(fn), false);
    return *this;
}

Sequence& Sequence::insertCallback(float time, std::function<void()> fn) {
    if (system_) system_->addItem(id_, time, nullptr, std::move(fn), false);
    return *this;
}

}  // namespace zest
