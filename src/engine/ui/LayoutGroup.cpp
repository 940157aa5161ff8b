/*
 * Collects a group's active child rectangles and turns slots measured from its top-left corner
 * into anchors, sizes and local positions. Slots are resolved against size_, so fitAxis has to run
 * before the placeChild calls that depend on the new length.
 */
#include "engine/ui/LayoutGroup.hpp"

#include "engine/ui/RectTransform.hpp"

namespace zest {

void LayoutGroup::onAttach() { RectTransform::of(gameObject()); }

const std::vector<RectTransform*>& LayoutGroup::layoutChildren(RectTransform& self) {
    children_.clear();
    for (GameObject* ch : self.gameObject().children())
        if (ch->activeInHierarchy() && !ch->destroyed())
            if (auto* rt = RectTransform::find(*ch)) children_.push_back(rt);
    return children_;
}

Vec2 LayoutGroup::passSize(const RectTransform& self) { return self.size_; }

Vec2 LayoutGroup::childSize(const RectTransform& child, Vec2 selfSize) {
    return scale(selfSize, child.anchorMax - child.anchorMin) + child.sizeDelta;
}

void LayoutGroup::placeChild(RectTransform& self, RectTransform& child, float x, float y, float w, float h) {
    Vec2 s = self.size_;
    Vec2 topLeft{-self.pivot.x * s.x, (1 - self.pivot.y) * s.y};
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = {w, h};
    // Finds the pivot's place: a 200 by 100 group with pivot 0.5 has its corner at (-100, 50), so
    // a 40 by 20 child at x 10, y 0 with the same pivot lands at (-70, 40).
    child.transform().localPosition = topLeft + Vec2{x + child.pivot.x * w, -y - h + child.pivot.y * h};
    child.lastRef_ = topLeft;
    child.sync_ = RectTransform::Sync::Synced;
}

void LayoutGroup::fitAxis(RectTransform& self, Vec2 parentSize, int axis, float extent) {
    if (axis == 0) {
        self.sizeDelta.x = extent - parentSize.x * (self.anchorMax.x - self.anchorMin.x);
        self.size_.x = extent;
    } else {
        self.sizeDelta.y = extent - parentSize.y * (self.anchorMax.y - self.anchorMin.y);
        self.size_.y = extent;
    }
}

}  // namespace zest
