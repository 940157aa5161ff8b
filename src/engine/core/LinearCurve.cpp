/*
 * Keeps the keys sorted by time and interpolates between the two around t, holding the end values
 * outside them; a curve without keys evaluates to 1.
 */
#include "engine/core/LinearCurve.hpp"

#include "engine/core/KeyedValues.hpp"

namespace zest {

// Times outside 0..1 are clamped, and a ninth key is dropped by insertKey.
void LinearCurve::add(float time, float value) { detail::insertKey(keys_, count_, kMaxKeys, Key{clamp01(time), value}); }

float LinearCurve::evaluate(float t) const {
    if (count_ == 0) return 1;
    if (t <= keys_[0].time) return keys_[0].value;
    if (t >= keys_[count_ - 1].time) return keys_[count_ - 1].value;
    int i = detail::upperKey(keys_, count_, t);
    const Key &a = keys_[i - 1], &b = keys_[i];
    float span = b.time - a.time;
    return span > 0 ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
}

}  // namespace zest
