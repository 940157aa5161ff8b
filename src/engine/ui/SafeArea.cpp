/*
 * Expresses the screen's safe area as anchor fractions of the parent's rectangle.
 */
#include "engine/ui/SafeArea.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/core/World.hpp"

namespace zest {

void SafeArea::onAttach() { RectTransform::of(gameObject()); }

void SafeArea::fit(RectTransform& rt, Rect parent) const {
    if (parent.w <= 0 || parent.h <= 0) return;
    Rect safe = world().screen.safeArea;
    // A safe area starting at y 100 in a parent 2000 high, itself at 0, gives 0.05.
    rt.anchorMin = {(safe.x - parent.x) / parent.w, (safe.y - parent.y) / parent.h};
    rt.anchorMax = {(safe.x + safe.w - parent.x) / parent.w, (safe.y + safe.h - parent.y) / parent.h};
    rt.sizeDelta = {0, 0};
}

}  // namespace zest
