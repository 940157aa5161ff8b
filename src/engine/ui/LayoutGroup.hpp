#pragma once
// Base of the layout groups: each layout pass, once the group's own size is known, the group places
// its active children (those with a rectangle) inside its rectangle less `padding`, in sibling order.
// A placed child gets point anchors at the group's top-left corner; its size is its own unless the
// group controls it. Objects switched off take no place.
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/ui/TextAnchor.hpp"

namespace zest {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    /// Grow the group's own rectangle along its flow to hold every child (a scroll view's content).
    bool fitContent = false;

    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& o)
        : Component(o), padding(o.padding), childAlignment(o.childAlignment), fitContent(o.fitContent) {}

    /// Places the children of `self` (its size from this pass) under a parent of size `parentSize`.
    virtual void setLayout(RectTransform& self, Vec2 parentSize) = 0;

protected:
    void onAttach() override;
    /// The active children that have a rectangle, in sibling order (a buffer reused between passes).
    const std::vector<RectTransform*>& layoutChildren(RectTransform& self);
    /// The group's size in this layout pass.
    static Vec2 passSize(const RectTransform& self);
    /// A child's size as its anchors give it inside `selfSize`.
    static Vec2 childSize(const RectTransform& child, Vec2 selfSize);
    /// Places `child` at (x, y) from the group's top-left corner (y grows downwards), size (w, h).
    static void placeChild(RectTransform& self, RectTransform& child, float x, float y, float w, float h);
    /// Makes `self` `extent` long along `axis` (0 x, 1 y) with its current anchors.
    static void fitAxis(RectTransform& self, Vec2 parentSize, int axis, float extent);

private:
    std::vector<RectTransform*> children_;
};

}  // namespace zest
