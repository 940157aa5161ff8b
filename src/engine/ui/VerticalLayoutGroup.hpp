#pragma once
// Children in a column, top to bottom (see HorizontalOrVerticalLayoutGroup).
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"

namespace zest {

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
    ZEST_COMPONENT(VerticalLayoutGroup)
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

}  // namespace zest
