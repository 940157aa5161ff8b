#pragma once
// Tweens of interface widgets, over the tween system's value forms: anchored moves, sizes, fades of
// canvas groups and graphics (images, texts), colours. Start values are read when the tween starts;
// each tween is killed with the widget's object. With `snapping` a move lands on whole canvas units
// at every step.
//     anchorMoveY(world.tweens(), shopPanel, 5, 0.7f, true).ease(Ease::InOutCirc);
//     fade(world.tweens(), titlesGroup, 0, 1).delay(0.5f);
#include "engine/core/Tween.hpp"

namespace zest {

class TweenSystem;
class RectTransform;
class CanvasGroup;
class Graphic;

Tween anchorMove(TweenSystem& t, RectTransform& rt, Vec2 to, float duration, bool snapping = false);
Tween anchorMoveX(TweenSystem& t, RectTransform& rt, float x, float duration, bool snapping = false);
Tween anchorMoveY(TweenSystem& t, RectTransform& rt, float y, float duration, bool snapping = false);
/// Tweens sizeDelta.
Tween sizeTo(TweenSystem& t, RectTransform& rt, Vec2 to, float duration);
/// Tweens the group's alpha.
Tween fade(TweenSystem& t, CanvasGroup& g, float alpha, float duration);
/// Tweens the alpha of the graphic's colour.
Tween fade(TweenSystem& t, Graphic& g, float alpha, float duration);
/// Tweens the graphic's whole colour.
Tween color(TweenSystem& t, Graphic& g, Color to, float duration);

}  // namespace zest
