#pragma once
// The background shop: one entry per picture in `listOfBgImages` order. Refreshed from the player
// record each time it is (re)loaded, and shows the selected background.
#include <vector>

#include "engine/Behaviour.hpp"

namespace zest {

class Sprite;

class BackgroundShopManager : public Behaviour {
    ZEST_COMPONENT(BackgroundShopManager)
public:
    std::vector<const Sprite*> listOfBgImages;  ///< background pictures, in background order

    void UpdateBgData();
    void updateBackground(int bgIndex);

    int backgroundCount() const { return int(listOfBgImages.size()); }
    int backgroundInUse() const { return backgroundInUse_; }
    int refreshes() const { return refreshes_; }

    bool inspect(Inspector& in) const override;

private:
    int backgroundInUse_ = -1;
    int refreshes_ = 0;
};

}  // namespace zest
