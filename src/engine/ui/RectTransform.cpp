/*
 * Computes interface rectangles: sizes are resolved by walking up the parents, and a position is
 * held both as the Transform's localPosition and as a distance from a reference point that
 * anchors, pivot and parent size determine. lastRef_ and sync_ record which reference the current
 * localPosition is measured against, so setAnchoredPosition stores all three together. The screen
 * queries at the end read the matrix, size and scale left by the last layout pass.
 */
#include "engine/ui/RectTransform.hpp"

#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/SafeArea.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

Affine2 Affine2::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-20f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::of(const Transform& t) {
    Vec2 s = t.localScale;
    if (t.localRotation == 0) return {s.x, 0, 0, s.y, t.localPosition.x, t.localPosition.y};
    float r = t.localRotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.localPosition.x, t.localPosition.y};
}

// Screen results and the cached parts_ stay at their defaults, since those pointers would name
// components of the source object.
RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchorMin(o.anchorMin),
      anchorMax(o.anchorMax),
      pivot(o.pivot),
      sizeDelta(o.sizeDelta),
      restsOffscreen(o.restsOffscreen),
      lastRef_(o.lastRef_),
      sync_(o.sync_) {}

RectTransform& RectTransform::of(GameObject& obj) {
    if (auto* rt = find(obj)) return *rt;
    return obj.AddComponent<RectTransform>();
}

RectTransform* RectTransform::find(const GameObject& obj) {
    const auto& comps = obj.components_;
    // rectScanned_ remembers how far the search got, so a repeated miss examines just the
    // components added since.
    for (; !obj.rect_ && obj.rectScanned_ < comps.size(); ++obj.rectScanned_)
        if (typeid(*comps[obj.rectScanned_]) == typeid(RectTransform)) obj.rect_ = comps[obj.rectScanned_].get();
    return static_cast<RectTransform*>(obj.rect_);
}

const RectTransform::Parts& RectTransform::parts() const {
    const auto& comps = gameObject().components();
    // The count can serve as the cache key because components are only ever added; a new one
    // triggers a full rescan.
    if (comps.size() == partsScanned_) return parts_;
    partsScanned_ = comps.size();
    parts_ = Parts{};
    auto first = [](auto*& slot, Component* c) {
        using T = std::remove_reference_t<decltype(*slot)>;
        // The first match keeps the slot, and dynamic_cast also accepts classes derived from the
        // wanted type.
        if (!slot) slot = dynamic_cast<T*>(c);
    };
    for (const auto& up : comps) {
        Component* c = up.get();
        first(parts_.canvas, c);
        first(parts_.graphic, c);
        first(parts_.group, c);
        first(parts_.layout, c);
        first(parts_.mask, c);
        first(parts_.rectMask, c);
        first(parts_.safe, c);
        first(parts_.bar, c);
    }
    return parts_;
}

void RectTransform::onDetach() { world().ui().forget(*this); }

void RectTransform::copied(const CloneMap& map) {
    // The root of a copy keeps the local position it was given (Instantiate may place it at a world
    // position); its descendants keep their anchored positions within the copy.
    GameObject* parent = gameObject().parent();
    bool root = true;
    if (parent)
        for (auto& [from, to] : map)
            if (to == parent) {
                root = false;
                break;
            }
    if (root) sync_ = Sync::Keep;
}

bool RectTransform::parentGeometry(Vec2& size, Vec2& pv) const {
    GameObject* parent = gameObject().parent();
    if (!parent) return false;
    auto* prt = find(*parent);
    if (!prt) return false;
    size = prt->size();
    pv = prt->pivot;
    // A canvas at the root is measured from its centre, whatever its pivot field says.
    if (!parent->parent() && prt->parts().canvas) pv = {0.5f, 0.5f};
    return true;
}

Vec2 RectTransform::size() const {
    if (!gameObject().parent())
        if (Canvas* c = parts().canvas) return c->size();
    Vec2 ps, pp;
    if (!parentGeometry(ps, pp)) return sizeDelta;
    // With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20, the width is 400 -
    // 20 = 380.
    return scale(ps, anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::setSize(Vec2 s) {
    Vec2 ps, pp;
    sizeDelta = parentGeometry(ps, pp) ? s - scale(ps, anchorMax - anchorMin) : s;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// Picks the point between the two anchors at the pivot's fraction. In a parent 400 wide with pivot
// 0.5, anchors 0.25 and 0.75 lie at -100 and 100, so a pivot of 0.75 gives 50.
Vec2 RectTransform::anchorReference(Vec2 parentSize, Vec2 parentPivot) const {
    Vec2 origin = -scale(parentPivot, parentSize);
    Vec2 lo = origin + scale(anchorMin, parentSize);
    Vec2 hi = origin + scale(anchorMax, parentSize);
    return lo + scale(hi - lo, pivot);
}

Vec2 RectTransform::measuredFrom(Vec2 ref, Vec2 parentSize, Vec2 parentPivot) const {
    switch (sync_) {
        case Sync::Fresh: return scale(Vec2{0.5f, 0.5f} - parentPivot, parentSize);
        case Sync::Keep: return ref;
        case Sync::Synced: break;
    }
    // The stored point is returned rather than ref, so changing an anchor does not alter the
    // anchored position before the next layout pass.
    return lastRef_;
}

Vec2 RectTransform::anchoredPosition() const {
    Vec2 ps, pp;
    if (!parentGeometry(ps, pp)) return transform().localPosition;
    return transform().localPosition - measuredFrom(anchorReference(ps, pp), ps, pp);
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec2 ps, pp;
    Vec2 ref = parentGeometry(ps, pp) ? anchorReference(ps, pp) : Vec2{};
    transform().localPosition = ref + p;
    lastRef_ = ref;
    sync_ = Sync::Synced;
}

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    setAnchoredPosition({0, 0});
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 s) {
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = s;
    // Comes last because the reference point is computed from the anchors and pivot set above.
    setAnchoredPosition(position);
}

void RectTransform::screenCorners(Vec2 out[4]) const {
    // Uses size_ instead of size() so that the box belongs to the same pass as toScreen_.
    Rect r{-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y};
    out[0] = toScreen_.apply({r.x, r.y});
    out[1] = toScreen_.apply({r.x, r.y + r.h});
    out[2] = toScreen_.apply({r.x + r.w, r.y + r.h});
    out[3] = toScreen_.apply({r.x + r.w, r.y});
}

Rect RectTransform::screenRect() const {
    Vec2 c[4];
    screenCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::canvasRect() const {
    Rect r = screenRect();
    // At 2 pixels per unit a box 300 pixels wide becomes 150 units; a scale of 0 yields an empty
    // rectangle.
    float k = canvasScale_ > 0 ? 1.0f / canvasScale_ : 0.0f;
    return {r.x * k, r.y * k, r.w * k, r.h * k};
}

}  // namespace zest
