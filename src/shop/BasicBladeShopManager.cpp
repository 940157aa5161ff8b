#include "shop/BasicBladeShopManager.hpp"

#include "engine/Inspect.hpp"

namespace zest {

void BasicBladeShopManager::UpdateBladeData() { ++refreshes_; }

void BasicBladeShopManager::updateBladeFx(int index) {
    if (index >= 0 && index < bladeCount()) bladeInUse_ = index;
}

bool BasicBladeShopManager::inspect(Inspector& in) const {
    in.field("bladeCount", bladeCount());
    in.field("bladeInUse", bladeInUse_);
    return true;
}

}  // namespace zest
