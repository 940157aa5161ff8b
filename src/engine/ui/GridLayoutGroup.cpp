/*
 * Places children in equal cells in a single setLayout pass. It settles the column and row counts,
 * optionally fits the container to the resulting block, then aligns the block and places the
 * children by index. Sizes come from passSize, read again after fitting.
 */
#include "engine/ui/GridLayoutGroup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.hpp"

namespace zest {

void GridLayoutGroup::setLayout(RectTransform& self, Vec2 parentSize) {
    const auto& kids = layoutChildren(self);
    int n = int(kids.size());
    Vec2 size = passSize(self);
    Vec2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    int cols, rows;
    int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cols = count;
        // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = (n + cols - 1) / cols;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
        cols = (n + rows - 1) / rows;
    } else {
        float step = cellSize.x + spacing.x;
        // The last column has no gap after it, hence the extra spacing: an inner width of 320 with
        // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns.
        cols = step > 0 ? std::max(1, int(std::floor((inner.x + spacing.x) / step))) : 1;
        rows = (n + cols - 1) / cols;
    }
    // Without children a count can be 0; one cell is the least a block is sized for.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    Vec2 block{cols * cellSize.x + (cols - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    if (fitContent) {
        if (constraint == Constraint::FixedRowCount)
            fitAxis(self, parentSize, 0, block.x + padding.left + padding.right);
        else
            fitAxis(self, parentSize, 1, block.y + padding.top + padding.bottom);
        // The alignment below needs the slack left after fitting.
        size = passSize(self);
        inner = {size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    }
    Vec2 f = anchorFraction(childAlignment);
    float x0 = padding.left + (inner.x - block.x) * f.x;
    // Offsets run down from the top, so f.y is inverted: 1 leaves all the slack below the block.
    float y0 = padding.top + (inner.y - block.y) * (1 - f.y);
    for (int i = 0; i < n; ++i) {
        int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
        int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
        placeChild(self, *kids[size_t(i)], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
                   cellSize.x, cellSize.y);
    }
}

}  // namespace zest
