#pragma once
// Children in one row (horizontal) or one column (vertical, top to bottom), `spacing` apart, the
// whole run aligned by `childAlignment`. With `childControlWidth` / `childControlHeight` the group
// sets the children's size on that axis: along the flow it shares the free length equally, across it
// gives the full inner width or height.
#include "engine/ui/LayoutGroup.hpp"

namespace zest {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;

    void setLayout(RectTransform& self, Vec2 parentSize) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

private:
    int axis_;  // 0 a row, 1 a column
};

}  // namespace zest
