#pragma once
// Clips everything below it to its rectangle (a scroll view's viewport): drawing and pointers
// outside it are cut away. The object's own graphic is drawn only with `showMaskGraphic`.
#include "engine/core/GameObject.hpp"

namespace zest {

class Mask final : public Component {
    ZEST_COMPONENT(Mask)
public:
    bool showMaskGraphic = true;

protected:
    void onAttach() override;
    void onActiveChanged(bool nowActive) override;
};

}  // namespace zest
