#pragma once
// Sorted fixed-capacity key arrays shared by Gradient and LinearCurve.

namespace zest::detail {

template <class KeyT>
void insertKey(KeyT* keys, int& count, int capacity, KeyT k) {
    if (count >= capacity) return;
    int i = count++;
    while (i > 0 && keys[i - 1].time > k.time) {
        keys[i] = keys[i - 1];
        --i;
    }
    keys[i] = k;
}

/// Index of the first key after t (1..count-1) for keys that bracket t.
template <class KeyT>
int upperKey(const KeyT* keys, int count, float t) {
    int i = 1;
    while (i < count - 1 && keys[i].time < t) ++i;
    return i;
}

}  // namespace zest::detail
