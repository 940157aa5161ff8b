/*
 * Stores keyframes per track and turns a running state time into values. Playback first maps the
 * state time with clipTime, then passes the result to each track's sample. Sampling is a binary
 * search, so it depends on key keeping the list sorted.
 */
#include "engine/render/AnimationClip.hpp"

#include <algorithm>
#include <cmath>

namespace zest {

AnimationClip::Track::Track(std::string path, PropertySetter setter, int count, Interpolation interpolation)
    : path_(std::move(path)), setter_(setter), count_(std::clamp(count, 1, kMaxValues)), interpolation_(interpolation) {}

AnimationClip::Track& AnimationClip::Track::key(float time, std::initializer_list<float> values) {
    Key k{time, {0, 0, 0, 0}};
    int i = 0;
    for (float v : values)
        if (i < kMaxValues) k.values[i++] = v;
    // A key goes in after those of equal time, so sampling exactly there gives the last one added.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& e) { return t < e.time; });
    keys_.insert(at, k);
    return *this;
}

void AnimationClip::Track::sample(float time, float out[kMaxValues]) const {
    if (keys_.empty()) {
        std::fill(out, out + kMaxValues, 0.0f);
        return;
    }
    // First key later than `time`.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& e) { return t < e.time; });
    const Key& a = next == keys_.begin() ? *next : *(next - 1);
    if (next == keys_.begin() || next == keys_.end() || interpolation_ == Interpolation::Step) {
        std::copy(a.values, a.values + kMaxValues, out);
        return;
    }
    const Key& b = *next;
    // The search leaves a.time <= time < b.time, so the divisor is above zero; keys at 0 and 0.5
    // sampled at 0.1 give f = 0.2.
    float f = (time - a.time) / (b.time - a.time);
    for (int i = 0; i < kMaxValues; ++i) out[i] = a.values[i] + (b.values[i] - a.values[i]) * f;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(std::max(length, 0.0f)), loop_(loop) {}

AnimationClip::Track& AnimationClip::track(std::string path, PropertySetter setter, int count,
                                           Interpolation interpolation) {
    return tracks_.emplace_back(std::move(path), setter, count, interpolation);
}

float AnimationClip::clipTime(float stateTime) const {
    if (length_ <= 0) return 0;
    if (!loop_) return std::clamp(stateTime, 0.0f, length_);
    float t = std::fmod(stateTime, length_);
    // fmod keeps the sign: with length 2, a state time of 5 becomes 1 and -0.5 becomes 1.5.
    return t < 0 ? t + length_ : t;
}

}  // namespace zest
