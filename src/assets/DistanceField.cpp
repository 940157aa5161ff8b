#include "assets/DistanceField.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zest::art {
namespace {

constexpr float kFar = 1e10f;
// Finite bounds instead of infinities: the art is built with fast floating-point rules.
constexpr float kBound = 1e30f;

// Squared distance transform of one line (Felzenszwalb and Huttenlocher).
// `lifted` is scratch room for n values: f[q] + q * q, worked out once per texel rather than at
// every comparison.
void transformLine(const float* f, float* d, int n, int* v, float* z, float* lifted) {
    for (int q = 0; q < n; ++q) lifted[q] = f[q] + float(q) * float(q);
    int k = 0;
    v[0] = 0;
    z[0] = -kBound;
    z[1] = kBound;
    auto cross = [&](int q, int p) { return (lifted[q] - lifted[p]) / (2.0f * float(q - p)); };
    for (int q = 1; q < n; ++q) {
        float s = cross(q, v[k]);
        while (s <= z[k]) s = cross(q, v[--k]);  // z[0] is -kBound, so this stops at k == 0
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kBound;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < float(q)) ++k;
        float dq = float(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

/// transformLine with the results of uniform lines (no seed, or seeds only) kept: such lines are
/// common (the margins round a glyph) and their results depend on the length alone, so each is
/// worked out once per length and copied after that.
class LineTransform {
public:
    explicit LineTransform(size_t n) : v_(n), z_(n + 1), lifted_(n) {}

    void operator()(const float* f, float* d, int n) {
        const float first = f[0];
        bool uniform = first == 0.0f || first == kFar;
        for (int i = 1; uniform && i < n; ++i) uniform = f[i] == first;
        if (!uniform) {
            transformLine(f, d, n, v_.data(), z_.data(), lifted_.data());
            return;
        }
        Cached& c = first == 0.0f ? seeds_ : empty_;
        if (c.n != n) {
            c.n = n;
            c.d.assign(size_t(n), 0.0f);
            transformLine(f, c.d.data(), n, v_.data(), z_.data(), lifted_.data());
        }
        std::copy(c.d.begin(), c.d.end(), d);
    }

private:
    struct Cached {
        int n = -1;
        std::vector<float> d;
    };
    std::vector<int> v_;
    std::vector<float> z_, lifted_;
    Cached seeds_, empty_;
};

/// Squared distance from each texel to the nearest texel where `seed` is set.
std::vector<float> squaredDistance(const std::vector<char>& seed, int w, int h) {
    std::vector<float> g(seed.size());
    for (size_t i = 0; i < seed.size(); ++i) g[i] = seed[i] ? 0.0f : kFar;
    const size_t n = size_t(std::max(w, h));
    std::vector<float> f(n), d(n);
    LineTransform columns(n), rows(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[size_t(y)] = g[size_t(y) * size_t(w) + size_t(x)];
        columns(f.data(), d.data(), h);
        for (int y = 0; y < h; ++y) g[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        float* row = &g[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) f[size_t(x)] = row[x];
        rows(f.data(), d.data(), w);
        for (int x = 0; x < w; ++x) row[x] = d[size_t(x)];
    }
    return g;
}

}  // namespace

std::vector<float> signedDistance(const std::vector<float>& coverage, int width, int height) {
    std::vector<char> inside(coverage.size()), outside(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        inside[i] = coverage[i] >= 0.5f;
        outside[i] = !inside[i];
    }
    std::vector<float> toInside = squaredDistance(inside, width, height);
    std::vector<float> toOutside = squaredDistance(outside, width, height);
    std::vector<float> out(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        float c = coverage[i];
        if (c > 0.0f && c < 1.0f) {
            out[i] = 0.5f - c;  // an edge texel: its coverage says where the edge crosses it
        } else if (inside[i]) {
            out[i] = -(std::sqrt(toOutside[i]) - 0.5f);
        } else {
            out[i] = std::sqrt(toInside[i]) - 0.5f;
        }
    }
    return out;
}

}  // namespace zest::art
