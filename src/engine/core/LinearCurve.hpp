#pragma once
// Keyed float curve with linear interpolation.
#include <initializer_list>

#include "engine/core/Math.hpp"

namespace zest {

/// A curve of a few (time, value) keys over 0..1, evaluated linearly (size over a particle's life,
/// width along a trail). Fixed capacity, so copying or evaluating one never allocates.
class LinearCurve {
public:
    static constexpr int kMaxKeys = 8;
    struct Key {
        float time;
        float value;
    };

    LinearCurve() : LinearCurve(1.0f) {}
    explicit LinearCurve(float constant) { add(0, constant); }
    LinearCurve(float from, float to) {
        add(0, from);
        add(1, to);
    }
    LinearCurve(std::initializer_list<Key> keys) {
        for (const Key& k : keys) add(k.time, k.value);
    }

    void add(float time, float value);
    float evaluate(float t) const;
    int keyCount() const { return count_; }

private:
    Key keys_[kMaxKeys]{};
    int count_ = 0;
};

}  // namespace zest
