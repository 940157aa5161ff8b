/*
 * Lays children out one after another along a main axis, with one body of code serving rows and
 * columns. setLayout first sums the lengths, then may fit the container to them, and finally
 * places the children from an aligned start. Padding, control flags and sizes are mapped to main
 * and cross up front, and mapped back when placing.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"

#include "engine/ui/RectTransform.hpp"

namespace zest {

void HorizontalOrVerticalLayoutGroup::setLayout(RectTransform& self, Vec2 parentSize) {
    const auto& kids = layoutChildren(self);
    size_t n = kids.size();
    bool row = axis_ == 0;
    Vec2 size = passSize(self);
    float padMain = row ? padding.left + padding.right : padding.top + padding.bottom;
    float padCross = row ? padding.top + padding.bottom : padding.left + padding.right;
    bool controlMain = row ? childControlWidth : childControlHeight;
    bool controlCross = row ? childControlHeight : childControlWidth;
    float innerMain = (row ? size.x : size.y) - padMain;
    float innerCross = (row ? size.y : size.x) - padCross;
    float gaps = n > 1 ? spacing * float(n - 1) : 0;
    // Equal shares after the gaps: 3 children in 320 with spacing 10 get (320 - 20) / 3 = 100
    // each.
    float share = n > 0 ? (innerMain - gaps) / float(n) : 0;

    // Lengths along the flow.
    float total = gaps;
    for (RectTransform* k : kids) {
        Vec2 s = childSize(*k, size);
        total += controlMain ? share : (row ? s.x : s.y);
    }
    // Skipped when the group controls the main lengths: those are derived from the container, so
    // their total already fills it.
    if (fitContent && !controlMain) {
        fitAxis(self, parentSize, axis_, total + padMain);
        size = passSize(self);
        innerMain = (row ? size.x : size.y) - padMain;
    }

    Vec2 f = anchorFraction(childAlignment);
    // Column offsets count from the top, so the vertical fraction is inverted, here and for the
    // cross axis of a row.
    float alongMain = row ? f.x : 1 - f.y;
    float alongCross = row ? 1 - f.y : f.x;
    // A total larger than innerMain makes the slack negative, and the children overflow according
    // to the alignment.
    float pos = (row ? padding.left : padding.top) + (innerMain - total) * alongMain;
    for (RectTransform* k : kids) {
        // Measured again because size may have changed in the fit above.
        Vec2 s = childSize(*k, size);
        float main = controlMain ? share : (row ? s.x : s.y);
        float cross = controlCross ? innerCross : (row ? s.y : s.x);
        float crossPos = (row ? padding.top : padding.left) + (innerCross - cross) * alongCross;
        if (row)
            placeChild(self, *k, pos, crossPos, main, cross);
        else
            placeChild(self, *k, crossPos, pos, cross, main);
        pos += main + spacing;
    }
}

}  // namespace zest
