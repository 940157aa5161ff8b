/*
 * Works out how many pixels a canvas unit covers and places a root canvas over the camera's view
 * with that scale. size and placeRoot both build on scaleFactor, so a change of screen or
 * reference shows once placeRoot runs again. Attaching registers the canvas and places it at once;
 * a change of active state marks the interface dirty.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

float Canvas::scaleFactor() const {
    const Screen& s = world().screen;
    if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    // A screen or reference without area gives 1, which keeps zero out of the logarithms below and
    // the division in size.
    if (s.width <= 0 || s.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float w = float(s.width) / referenceResolution.x;
    float h = float(s.height) / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(w, h);
        case ScreenMatchMode::Shrink: return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Ratios of 2 and 0.5 blended halfway have logs 1 and -1, so the scale is 1; a plain average
    // would give 1.25.
    return std::exp2(lerp(std::log2(w), std::log2(h), clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::size() const {
    const Screen& s = world().screen;
    float k = scaleFactor();
    return {float(s.width) / k, float(s.height) / k};
}

RectTransform& Canvas::rectTransform() const { return RectTransform::of(gameObject()); }

void Canvas::placeRoot() {
    World& w = world();
    Transform& t = transform();
    GameObject* parent = gameObject().parent();
    if (parent && RectTransform::find(*parent)) return;  // only a root canvas owns its placement
    // The view is 2 × orthographicSize high. With a size of 5, 1000 pixels and a scale factor of
    // 2, one unit is 0.02 in the world.
    float worldPerUnit = w.screen.height > 0
                             ? scaleFactor() * 2.0f * w.camera.orthographicSize / float(w.screen.height)
                             : 1.0f;
    t.localPosition = w.camera.position;
    t.localRotation = 0;
    t.localScale = {worldPerUnit, worldPerUnit};
    RectTransform& rt = rectTransform();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size();
}

void Canvas::onAttach() {
    world().ui().addCanvas(*this);
    placeRoot();
}

void Canvas::onDetach() { world().ui().removeCanvas(*this); }

void Canvas::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
