#pragma once
// Property setters for animation tracks on the engine's own types. Other modules write their own
// with the same signature (see PropertySetter).
#include "engine/render/AnimationClip.hpp"

namespace zest::anim {

/// x, y (one value: x only).
void localPosition(GameObject& target, const float* v, int count);
/// One value: uniform scale; two: x, y.
void localScale(GameObject& target, const float* v, int count);
/// Degrees, counter-clockwise.
void localRotation(GameObject& target, const float* v, int count);
/// On when the value is above 0.5 (use a step track).
void active(GameObject& target, const float* v, int count);
/// r, g, b, a of the target's SpriteRenderer (three values leave alpha alone).
void spriteColor(GameObject& target, const float* v, int count);
/// Alpha of the target's SpriteRenderer.
void spriteAlpha(GameObject& target, const float* v, int count);

}  // namespace zest::anim
