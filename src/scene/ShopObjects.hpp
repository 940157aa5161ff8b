#pragma once
// The shop's objects, built in code: the picture behind the play area, one trail-effect template per
// blade of the art, the item lists, the shop panel (backdrop, tabs, one scrolling page per shop with
// page buttons and a scroll bar, the coins, a close button), the entry templates of both shops and
// the start screen's shop button; the interface controller and both shops are wired to them.
//
// Paths the simulator presses (entries are copies, so the k-th after the first is "Name[k]"):
//   Canvas/GameStartUI/StartMenuOptions/ShopButton
//   Canvas/ShopUI/CloseButton
//   Canvas/ShopUI/Tabs/{BladesTab,BackgroundsTab}
//   Canvas/ShopUI/shopSpaces/BladeShop/{PrevPage,NextPage}
//   Canvas/ShopUI/shopSpaces/BladeShop/Viewport/bladeListContainer/BladeItem(Clone)[k]
//   Canvas/ShopUI/shopSpaces/BackgroundShop/Viewport/backgroundListContainer/BackgroundItem(Clone)[k]
namespace zest {

class BackgroundShopManager;
class BasicBladeShopManager;
class BladeManager;
class ItemHolder;
class UIManager;
class World;

struct ShopObjects {
    ItemHolder* items = nullptr;
    BasicBladeShopManager* bladeShop = nullptr;
    BackgroundShopManager* backgroundShop = nullptr;
};

/// Builds the shop (inside the scene's build scope, after the interface and the blade, before the
/// progress manager, whose first load refreshes both shops).
ShopObjects buildShopObjects(World& world, UIManager& ui, BladeManager& blade);

}  // namespace zest
