#pragma once
// A sequence plays tweens one after another or side by side on one clock, with intervals and
// callbacks. It is a tween itself: delay, loops (restart or yoyo), onComplete, real time, kill.
//
//   auto s = world.tweens().sequence();
//   s.append(tweens.scale(title, 1, 0.5f)).appendInterval(1).append(tweens.scale(title, 0, 0.5f))
//    .appendCallback([&] { title.SetActive(false); });
//
// Tweens appended leave the free-running list and are driven by the sequence (their own real-time
// flag is ignored). Items are placed when they are added; a sequence that has started playing takes
// no more items.
#include <functional>

#include "engine/core/Tween.hpp"

namespace zest {

class Sequence : public TweenOptions<Sequence> {
public:
    using TweenOptions<Sequence>::TweenOptions;

    /// After everything added so far.
    Sequence& append(const TweenRef& t);
    /// At the same time as the item appended last (or at 0).
    Sequence& join(const TweenRef& t);
    /// At `time` seconds from the sequence's start.
    Sequence& insert(float time, const TweenRef& t);
    /// Before the first item: every item moves later by `seconds`.
    Sequence& prependInterval(float seconds);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(float time, std::function<void()> fn);
};

}  // namespace zest
