/*
 * Each function gives the tween system an owner id, a getter, a target, a duration and a setter
 * that writes every step straight into the widget, and returns the Tween for further chaining.
 */
#include "engine/ui/UITweens.hpp"

#include <cmath>

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/core/TweenSystem.hpp"

namespace zest {

namespace {
// Halves round away from zero: 2.5 becomes 3, -2.5 becomes -3.
float snap(float v, bool on) { return on ? std::round(v) : v; }
}  // namespace

Tween anchorMove(TweenSystem& t, RectTransform& rt, Vec2 to, float duration, bool snapping) {
    // The lambdas hold the widget by reference, so the id must be that of its own object.
    return t.vec2(rt.objectId(), [&rt] { return rt.anchoredPosition(); }, to, duration, [&rt, snapping](Vec2 p) {
        // Only the written value is rounded, not the target: a step at 5.4 is stored as 5.
        rt.setAnchoredPosition({snap(p.x, snapping), snap(p.y, snapping)});
    });
}

Tween anchorMoveX(TweenSystem& t, RectTransform& rt, float x, float duration, bool snapping) {
    return t.value(rt.objectId(), [&rt] { return rt.anchoredPosition().x; }, x, duration,
                   [&rt, snapping](float v) { rt.setAnchoredPositionX(snap(v, snapping)); });
}

Tween anchorMoveY(TweenSystem& t, RectTransform& rt, float y, float duration, bool snapping) {
    return t.value(rt.objectId(), [&rt] { return rt.anchoredPosition().y; }, y, duration,
                   [&rt, snapping](float v) { rt.setAnchoredPositionY(snap(v, snapping)); });
}

Tween sizeTo(TweenSystem& t, RectTransform& rt, Vec2 to, float duration) {
    // Sizes are not snapped, so steps may be fractional.
    return t.vec2(rt.objectId(), [&rt] { return rt.sizeDelta; }, to, duration, [&rt](Vec2 s) { rt.sizeDelta = s; });
}

Tween fade(TweenSystem& t, CanvasGroup& g, float alpha, float duration) {
    return t.value(g.objectId(), [&g] { return g.alpha; }, alpha, duration, [&g](float a) { g.alpha = a; });
}

Tween fade(TweenSystem& t, Graphic& g, float alpha, float duration) {
    return t.value(g.objectId(), [&g] { return g.color.a; }, alpha, duration, [&g](float a) { g.color.a = a; });
}

Tween color(TweenSystem& t, Graphic& g, Color to, float duration) {
    // Writes alpha too, so a fade running on the same graphic would compete with it.
    return t.color(g.objectId(), [&g] { return g.color; }, to, duration, [&g](Color c) { g.color = c; });
}

}  // namespace zest
