#pragma once
// A colour gradient of a few keys over 0..1, evaluated linearly (colour over a particle's life, along
// a trail). Fixed capacity, so copying or evaluating one never allocates.
#include <initializer_list>

#include "engine/core/Math.hpp"

namespace zest {

class Gradient {
public:
    static constexpr int kMaxKeys = 8;
    struct Key {
        float time;
        Color color;
    };

    /// Plain white.
    Gradient() : Gradient(Color::white()) {}
    explicit Gradient(Color c) { add(0, c); }
    Gradient(Color from, Color to) {
        add(0, from);
        add(1, to);
    }
    /// Keys in any order; keys past kMaxKeys are dropped.
    Gradient(std::initializer_list<Key> keys) {
        for (const Key& k : keys) add(k.time, k.color);
    }

    /// Inserts a key in time order (times clamped to 0..1); ignored once full.
    void add(float time, Color c);
    /// The colour at t: the nearest key's before the first and after the last, linear between.
    Color evaluate(float t) const;
    int keyCount() const { return count_; }
    const Key& key(int i) const { return keys_[i]; }

private:
    Key keys_[kMaxKeys]{};
    int count_ = 0;
};

}  // namespace zest
