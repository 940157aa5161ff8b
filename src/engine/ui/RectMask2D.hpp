#pragma once
// Clips everything below it to its rectangle, drawing nothing itself (the cheap scroll-view mask).
#include "engine/core/GameObject.hpp"

namespace zest {

class RectMask2D final : public Component {
    ZEST_COMPONENT(RectMask2D)
protected:
    void onAttach() override;
    void onActiveChanged(bool nowActive) override;
};

}  // namespace zest
