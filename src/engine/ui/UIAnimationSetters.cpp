/*
 * Writes animated values into the widgets of a target object. Each setter looks its component up
 * on every call and checks `count` before reading `v`, so a missing widget or too short a value
 * leaves things as they were.
 */
#include "engine/ui/UIAnimationSetters.hpp"

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace zest::anim {

namespace {
void setColor(Graphic* g, const float* v, int count) {
    // Fewer than three values change nothing, rather than setting part of a colour.
    if (!g || count < 3) return;
    g->color.r = v[0];
    g->color.g = v[1];
    g->color.b = v[2];
    if (count >= 4) g->color.a = v[3];
}
void setAlpha(Graphic* g, const float* v, int count) {
    if (g && count >= 1) g->color.a = v[0];
}
}  // namespace

void anchoredPosition(GameObject& target, const float* v, int count) {
    auto* rt = target.GetComponent<RectTransform>();
    if (!rt || count < 1) return;
    // Starts from the current position, so a track with one value keeps y.
    Vec2 p = rt->anchoredPosition();
    p.x = v[0];
    if (count >= 2) p.y = v[1];
    rt->setAnchoredPosition(p);
}

void anchoredPositionY(GameObject& target, const float* v, int count) {
    auto* rt = target.GetComponent<RectTransform>();
    if (rt && count >= 1) rt->setAnchoredPositionY(v[0]);
}

void sizeDelta(GameObject& target, const float* v, int count) {
    auto* rt = target.GetComponent<RectTransform>();
    if (!rt || count < 1) return;
    // One value makes both axes equal: 20 gives {20, 20}.
    rt->sizeDelta = {v[0], count >= 2 ? v[1] : v[0]};
}

void canvasGroupAlpha(GameObject& target, const float* v, int count) {
    auto* g = target.GetComponent<CanvasGroup>();
    if (g && count >= 1) g->alpha = v[0];
}

void imageColor(GameObject& target, const float* v, int count) { setColor(target.GetComponent<Image>(), v, count); }
void imageAlpha(GameObject& target, const float* v, int count) { setAlpha(target.GetComponent<Image>(), v, count); }
void textColor(GameObject& target, const float* v, int count) { setColor(target.GetComponent<Text>(), v, count); }
void textAlpha(GameObject& target, const float* v, int count) { setAlpha(target.GetComponent<Text>(), v, count); }

void imageFill(GameObject& target, const float* v, int count) {
    auto* img = target.GetComponent<Image>();
    // Clamped because a curve can overshoot its keys: 1.2 is stored as 1.
    if (img && count >= 1) img->fillAmount = clamp01(v[0]);
}

}  // namespace zest::anim
