#pragma once
// The blade shop: one entry per blade in `listOfBlades` order. Refreshed from the player record each
// time it is (re)loaded, and applies the selected blade.
#include <vector>

#include "engine/Behaviour.hpp"

namespace zest {

class BasicBladeShopManager : public Behaviour {
    ZEST_COMPONENT(BasicBladeShopManager)
public:
    std::vector<GameObject*> listOfBlades;  ///< the blade effect templates, in blade order

    void UpdateBladeData();
    void updateBladeFx(int index);

    int bladeCount() const { return int(listOfBlades.size()); }
    int bladeInUse() const { return bladeInUse_; }
    int refreshes() const { return refreshes_; }

    bool inspect(Inspector& in) const override;

private:
    int bladeInUse_ = -1;
    int refreshes_ = 0;
};

}  // namespace zest
