#pragma once
// The background shop: one entry per background picture under `backgroundListContainer`, in
// background order, built once before the first frame (so before the player record is first
// loaded). Background 0 is free; background i costs 500 × i coins and can be bought only with
// strictly more coins than that. Pressing an entry selects an owned background or buys one; the
// picture in use is shown behind the play area by `CurrentGameBackground`. Every change is saved at
// once through the player record, whose read-back refreshes the shop (`UpdateBgData`,
// `updateBackground`).
//
// An entry is a copy of `BgTemplate` (named "<template name>(Clone)", the same for every entry): an
// image button showing the picture, with the children "BgPrice" (digits or "unlocked"),
// "DisabledBg" (lock) and "SelectedBg" (in use). Its position among its siblings is its index.
#include "engine/core/Behaviour.hpp"

namespace zest {

class Button;
class ItemHolder;
namespace shop_entry {
struct ShopList;
}
class Image;

class BackgroundShopManager : public Behaviour {
    ZEST_COMPONENT(BackgroundShopManager)
public:
    static constexpr int kPriceStep = 500;
    static BackgroundShopManager* instance;  ///< declared for the scene's conventions; not used

    /// The picture behind the play area (on a canvas drawn behind the world).
    Image* CurrentGameBackground = nullptr;
    GameObject* backgroundListContainer = nullptr;
    int selectedBackgroundIndex = 0;  ///< index of the entry pressed last (the shop's own value)
    int bgPrice = 0;                  ///< price of the entry pressed last
    GameObject* BgTemplate = nullptr;
    ItemHolder* itemHolder = nullptr;

    void Start() override;

    /// Price labels and lock marks of entries 1 and up from the player record.
    void UpdateBgData();
    /// Shows background `bgIndex` behind the play area and marks its entry.
    void updateBackground(int bgIndex);
    /// The press of an entry: `pressed` is the entry's button. A press that is not one of the
    /// entries (or none) is ignored.
    void changeBackground(Button* pressed);
    /// Clears the selection marks but the record's selection, then saves the record.
    void resetBgs();

    static int price(int index) { return index * kPriceStep; }
    /// Number of backgrounds (entries once built).
    int backgroundCount() const;
    /// Index of the background shown behind the play area, or -1 before the first refresh.
    int backgroundInUse() const { return backgroundInUse_; }
    GameObject* entry(int index) const;

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    shop_entry::ShopList list() const;
    void showPicture(const GameObject& entry, int index);

    int backgroundInUse_ = -1;
};

}  // namespace zest
