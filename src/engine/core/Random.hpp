#pragma once
// The one seeded generator of a world: same seed and same input give the same game.
#include <cstdint>

namespace zest {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t nextU32();
    /// Uniform float between a and b, both included, bounds in either order.
    float Range(float a, float b);
    /// Whole number from a up to but not including b; Range(a, a) == a. With b < a it draws from
    /// b + 1 up to and including a (the mirror image of the usual range).
    int Range(int a, int b);
    /// Uniform in [0, 1], both included.
    float value();
    /// The generator's whole state, to carry a game's start elsewhere; `setState` of it continues
    /// the same sequence (an all-zero state is refused: it is not one the generator can be in).
    uint64_t stateWord(int i) const { return s_[i & 1]; }
    bool setState(uint64_t s0, uint64_t s1) {
        if (s0 == 0 && s1 == 0) return false;
        s_[0] = s0;
        s_[1] = s1;
        return true;
    }

private:
    uint64_t s_[2]{};
};

}  // namespace zest
