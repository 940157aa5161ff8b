/*
 * Keeps colour keys sorted by time and blends the two around the requested time.
 */
#include "engine/render/Gradient.hpp"

#include "engine/core/KeyedValues.hpp"

namespace zest {

void Gradient::add(float time, Color c) { detail::insertKey(keys_, count_, kMaxKeys, Key{clamp01(time), c}); }

Color Gradient::evaluate(float t) const {
    if (count_ == 0) return Color::white();
    if (t <= keys_[0].time) return keys_[0].color;
    if (t >= keys_[count_ - 1].time) return keys_[count_ - 1].color;
    int i = detail::upperKey(keys_, count_, t);
    const Key &a = keys_[i - 1], &b = keys_[i];
    float span = b.time - a.time;
    // Keys at 0.2 and 0.6 give t = 0.3 a blend of 0.25; a zero span would divide by zero.
    return span > 0 ? Color::lerp(a.color, b.color, (t - a.time) / span) : b.color;
}

}  // namespace zest
