/*
 * Sets the object's transform on each Update straight from the world clock plus a phase and keeps
 * nothing between frames, so objects that share a period stay in step.
 */
#include "tools/ShowcaseMotion.hpp"

#include <cmath>

#include "engine/core/World.hpp"

namespace zest {

void ShowcaseMotion::Update() {
    float t = float(world().time.time) + phase;
    Transform& tr = gameObject().transform();
    switch (kind) {
    case Kind::Throw: {
        float s = std::fmod(t, period);
        tr.localPosition = origin + velocity * s + Vec2{0, 0.5f * gravity * s * s};
        tr.localRotation = spin * s;
        break;
    }
    case Kind::FigureEight: {
        float w = 2 * kPi / period;
        tr.localPosition = origin + Vec2{extent.x * std::sin(w * t), extent.y * std::sin(2 * w * t)};
        break;
    }
    case Kind::Flicker: {
        // The sines add at most 0.18 + 0.12, so the scale stays between 0.7 and 1.3 times
        // baseScale.
        float k = 1 + 0.18f * std::sin(t * 31) + 0.12f * std::sin(t * 53 + 1);
        tr.localScale = {baseScale * k, baseScale * k};
        tr.localRotation = t * 240;
        break;
    }
    }
}

}  // namespace zest
