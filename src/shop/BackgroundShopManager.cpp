#include "shop/BackgroundShopManager.hpp"

#include "engine/Inspect.hpp"

namespace zest {

void BackgroundShopManager::UpdateBgData() { ++refreshes_; }

void BackgroundShopManager::updateBackground(int bgIndex) {
    if (bgIndex >= 0 && bgIndex < backgroundCount()) backgroundInUse_ = bgIndex;
}

bool BackgroundShopManager::inspect(Inspector& in) const {
    in.field("backgroundCount", backgroundCount());
    in.field("backgroundInUse", backgroundInUse_);
    return true;
}

}  // namespace zest
