#pragma once
// Property setters for animation tracks on interface widgets (see PropertySetter). Each does
// nothing when the target lacks the widget.
#include "engine/render/AnimationClip.hpp"

namespace zest::anim {

/// x, y of the RectTransform's anchored position (one value: x only).
void anchoredPosition(GameObject& target, const float* v, int count);
/// The anchored y alone.
void anchoredPositionY(GameObject& target, const float* v, int count);
/// x, y of sizeDelta (one value: both).
void sizeDelta(GameObject& target, const float* v, int count);
/// Alpha of the CanvasGroup.
void canvasGroupAlpha(GameObject& target, const float* v, int count);
/// r, g, b, a of the Image's colour (three values leave alpha alone).
void imageColor(GameObject& target, const float* v, int count);
void imageAlpha(GameObject& target, const float* v, int count);
/// r, g, b, a of the Text's colour (three values leave alpha alone).
void textColor(GameObject& target, const float* v, int count);
void textAlpha(GameObject& target, const float* v, int count);
/// The Image's fill amount.
void imageFill(GameObject& target, const float* v, int count);

}  // namespace zest::anim
