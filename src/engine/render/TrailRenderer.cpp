/*
 * Records a moving object's path as timestamped points in a ring and builds a textured strip from
 * them. LateUpdate advances the clock, drops expired points, moves the live head and then perhaps
 * records a new point. pointCount and point present ring and head as one list, oldest first, which
 * buildStrip walks backwards. Indices into the ring are relative to first_ and wrap around.
 */
#include "engine/render/TrailRenderer.hpp"

#include <algorithm>

#include "engine/core/World.hpp"

namespace zest {

void TrailRenderer::onAttach() { world().renderables().add(*this); }
void TrailRenderer::onDetach() { world().renderables().remove(this); }

void TrailRenderer::OnEnable() { Clear(); }

void TrailRenderer::Clear() {
    first_ = count_ = 0;
    // At least two slots. clock_ is not reset, since ages are differences against it.
    size_t size = size_t(std::max(capacity, 2));
    if (ring_.size() != size) ring_.assign(size, Stamp{});
    head_ = transform().position();
}

void TrailRenderer::LateUpdate() {
    clock_ += useUnscaledTime ? world().time.unscaledDeltaTime : world().time.deltaTime;
    // Points are stored in order of birth, so the loop can stop at the first one still young
    // enough.
    while (count_ > 0 && clock_ - recorded(0).born >= time) {
        first_ = (first_ + 1) % int(ring_.size());
        --count_;
    }
    // Updated before the early returns, so the live head follows the object even when no point is
    // recorded.
    head_ = transform().position();
    if (!emitting || ring_.empty()) return;
    if (count_ > 0 && Vec2::distance(recorded(count_ - 1).position, head_) < minVertexDistance) return;
    if (count_ == int(ring_.size())) {  // full: the oldest point gives way
        first_ = (first_ + 1) % int(ring_.size());
        --count_;
    }
    // With 4 slots all used and first_ at 1, the oldest is dropped, first_ becomes 2 and the new
    // point goes to (2 + 3) % 4 = 1, the slot just freed.
    ring_[(first_ + count_) % ring_.size()] = Stamp{head_, clock_};
    ++count_;
}

bool TrailRenderer::hasHead() const {
    // No head when the newest point is already there, which would add a segment of zero length.
    return emitting && count_ > 0 && !(recorded(count_ - 1).position == head_);
}

int TrailRenderer::pointCount() const { return count_ + (hasHead() ? 1 : 0); }

TrailRenderer::Point TrailRenderer::point(int i) const {
    if (i >= count_) return {head_, 0};
    const Stamp& s = recorded(i);
    return {s.position, float(clock_ - s.born)};
}

float TrailRenderer::widthAt(float t) const { return lerp(startWidth, endWidth, t) * widthCurve.evaluate(t); }

Color TrailRenderer::colorAt(float t) const { return colorGradient.evaluate(t); }

void TrailRenderer::buildStrip(std::vector<Vertex>& out) const {
    out.clear();
    const int n = pointCount();
    if (n < 2) return;
    // Head first: index k walks from the newest point (n - 1) back to the oldest (0).
    auto at = [&](int k) { return point(n - 1 - k).position; };
    // The full length is needed first, to turn the running distance into a fraction.
    float total = 0;
    for (int k = 1; k < n; ++k) total += Vec2::distance(at(k - 1), at(k));
    float run = 0;
    for (int k = 0; k < n; ++k) {
        Vec2 p = at(k);
        if (k > 0) run += Vec2::distance(at(k - 1), p);
        // The side direction: perpendicular to the mean of the neighbouring segments.
        Vec2 prev = k > 0 ? at(k - 1) : p, next = k + 1 < n ? at(k + 1) : p;
        // prev is the newer neighbour, so the tangent points towards the head; at either end p
        // stands in for the absent neighbour.
        Vec2 tangent = (prev - next).normalized();
        Vec2 side{-tangent.y, tangent.x};
        // If all points coincide, the index gives the fraction; n is at least 2, so the divisor is
        // not zero.
        float t = total > 0 ? run / total : float(k) / float(n - 1);
        float half = widthAt(t) * 0.5f;
        Color c = colorAt(t);
        out.push_back({p + side * half, {t, 1}, c});
        out.push_back({p - side * half, {t, 0}, c});
    }
}

}  // namespace zest
