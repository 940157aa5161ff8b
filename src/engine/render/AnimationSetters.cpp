/*
 * Writes sampled values straight into a target's transform, active state or sprite colour, reading
 * v[1] and beyond only when count says the track drives them.
 */
#include "engine/render/AnimationSetters.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace zest::anim {

void localPosition(GameObject& target, const float* v, int count) {
    Vec2& p = target.transform().localPosition;
    p.x = v[0];
    if (count > 1) p.y = v[1];
}

void localScale(GameObject& target, const float* v, int count) {
    // A single value goes to both axes, so 0.5 gives (0.5, 0.5).
    target.transform().localScale = count > 1 ? Vec2{v[0], v[1]} : Vec2{v[0], v[0]};
}

void localRotation(GameObject& target, const float* v, int) { target.transform().localRotation = v[0]; }

void active(GameObject& target, const float* v, int) { target.SetActive(v[0] > 0.5f); }

void spriteColor(GameObject& target, const float* v, int count) {
    // A target without a SpriteRenderer is left alone, with no error.
    if (auto* r = target.GetComponent<SpriteRenderer>()) {
        r->color.r = v[0];
        if (count > 1) r->color.g = v[1];
        if (count > 2) r->color.b = v[2];
        if (count > 3) r->color.a = v[3];
    }
}

void spriteAlpha(GameObject& target, const float* v, int) {
    if (auto* r = target.GetComponent<SpriteRenderer>()) r->color.a = v[0];
}

}  // namespace zest::anim
