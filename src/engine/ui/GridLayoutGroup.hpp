#pragma once
// Children in a grid of equal cells, `spacing` apart, filled row by row (or column by column with
// `startAxis` Vertical) from the top left; the whole grid aligned by `childAlignment`. The number of
// columns is fixed, or of rows, or as many columns as fit (Flexible).
#include <cstdint>

#include "engine/ui/LayoutGroup.hpp"

namespace zest {

class GridLayoutGroup final : public LayoutGroup {
    ZEST_COMPONENT(GridLayoutGroup)
public:
    enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };
    enum class Axis : uint8_t { Horizontal, Vertical };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    Axis startAxis = Axis::Horizontal;

    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup&) = default;
    void setLayout(RectTransform& self, Vec2 parentSize) override;
};

}  // namespace zest
