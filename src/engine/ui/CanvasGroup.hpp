#pragma once
// A group over a subtree of the interface: its alpha multiplies the alpha of every graphic below it
// (groups nest by multiplying), `interactable` false makes every widget below take no presses, and
// `blocksRaycasts` false lets pointers pass through the subtree as if it were not there.
#include "engine/core/GameObject.hpp"

namespace zest {

class CanvasGroup final : public Component {
    ZEST_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// The groups above this one have no effect below it.
    bool ignoreParentGroups = false;

protected:
    void onAttach() override;
    void onActiveChanged(bool nowActive) override;
};

}  // namespace zest
