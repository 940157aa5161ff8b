#pragma once
// The blade shop: one entry per blade under `bladeListContainer`, in blade order, built at creation
// from the item lists. Blade 0 is free; blade i costs 1000 × i coins and can be bought only with
// strictly more coins than that. Pressing an entry selects an owned blade or buys one; the blade in
// use carries the entry's "SelectedBg" mark, a blade not owned its "DisabledBg" lock. Every change
// is saved at once through the player record, whose read-back refreshes the shop
// (`UpdateBladeData`, `updateBladeFx`). The selected blade's effect becomes the slicing blade's
// trail template, used from the next press that starts a new trail.
//
// An entry is a copy of `bladeTemplate` (named "<template name>(Clone)") with the children
// "bladeFx" (holds the entry's switched-off copy of the blade's effect template), "BladeName",
// "bladeImage", "bladePrice" (digits or "unlocked"), "DisabledBg" and "SelectedBg". An entry's
// position among its siblings is its blade index.
#include <string>

#include "engine/core/Behaviour.hpp"

namespace zest {

class BladeManager;
class Button;
class ItemHolder;
namespace shop_entry {
struct ShopList;
}

class BasicBladeShopManager : public Behaviour {
    ZEST_COMPONENT(BasicBladeShopManager)
public:
    static constexpr int kPriceStep = 1000;
    static BasicBladeShopManager* instance;  ///< declared for the scene's conventions; not used

    BladeManager* BM = nullptr;  ///< taken from `blade` at creation
    GameObject* defaultBlade = nullptr;  ///< the scene's first trail template; not used by the shop
    GameObject* bladeListContainer = nullptr;
    GameObject* blade = nullptr;
    int bladePrice = 0;          ///< price of the entry pressed last
    int selectedBladeIndex = 0;  ///< index of the entry pressed last (the shop's own value)
    ItemHolder* itemHolder = nullptr;
    GameObject* bladeTemplate = nullptr;

    void Awake() override;

    /// Price labels and lock marks of entries 1 and up from the player record.
    void UpdateBladeData();
    /// Makes blade `index` the one in use on the blade and marks its entry.
    void updateBladeFx(int index);
    /// The press of an entry: `pressed` is the entry's button. A press that is not one of the
    /// entries (or none) is ignored.
    void ChangeBladeFx(Button* pressed);
    /// Clears the selection marks but the shop's `selectedBladeIndex`, then saves the record.
    void ResetBladeShop();

    /// Price of blade `index` (0 for the first).
    static int price(int index) { return index * kPriceStep; }
    /// Number of blades (entries once built).
    int bladeCount() const;
    /// Index of the blade whose effect the blade uses now, or -1 before the first refresh.
    int bladeInUse() const { return bladeInUse_; }
    /// Entry `index`, or null.
    GameObject* entry(int index) const;

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    shop_entry::ShopList list() const;
    GameObject* effectOf(const GameObject& entry) const;
    void buildList();

    int bladeInUse_ = -1;
};

}  // namespace zest
