/*
 * Fills the background shop's list with one button per picture and turns presses into a selection
 * or a purchase. Start builds the entries, and each button then calls changeBackground, which
 * changes the player record and leaves label and mark work to the ShopList that list() makes
 * afresh for every call. updateBackground and UpdateBgData work the other way, putting the
 * record's state onto the entries.
 */
#include "shop/BackgroundShopManager.hpp"

#include <algorithm>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/core/World.hpp"
#include "progress/User.hpp"
#include "shop/ItemHolder.hpp"
#include "shop/ShopEntry.hpp"
#include "shop/ShopHost.hpp"

namespace zest {

namespace se = shop_entry;

BackgroundShopManager* BackgroundShopManager::instance = nullptr;

// Entries are added in picture order, so an entry's sibling index is its picture's index only
// while the container starts empty and keeps that order.
void BackgroundShopManager::Start() {
    if (!itemHolder || !backgroundListContainer || !BgTemplate) return;
    World& w = world();
    const auto& pictures = itemHolder->listOfBgImages;
    w.log.line("GETTING THE BGS " + std::to_string(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        GameObject& item = w.Instantiate(*BgTemplate, backgroundListContainer);
        if (Image* img = item.GetComponent<Image>()) img->sprite = pictures[i];
        if (Button* button = item.GetComponent<Button>())
            button->onClick.add([this](Button& pressed) { changeBackground(&pressed); });
        list().showNewPrice(item, int(i));
    }
}

// The shared code asks this shop for its cost through the price function: index 3 gives 1500.
se::ShopList BackgroundShopManager::list() const { return {backgroundListContainer, "BgPrice", "background", &price}; }

int BackgroundShopManager::backgroundCount() const {
    return list().count(itemHolder ? itemHolder->listOfBgImages.size() : 0);
}

GameObject* BackgroundShopManager::entry(int index) const { return list().entry(index); }

void BackgroundShopManager::UpdateBgData() {
    if (User* user = se::playerRecord()) list().showOwned(user->unlockedBgIndexes);
}

void BackgroundShopManager::showPicture(const GameObject& item, int index) {
    const Image* img = item.GetComponent<Image>();
    if (CurrentGameBackground && img) CurrentGameBackground->sprite = img->sprite;
    backgroundInUse_ = index;
}

void BackgroundShopManager::updateBackground(int bgIndex) {
    GameObject* item = entry(bgIndex);
    if (!item) {
        world().log.line("There is no background " + std::to_string(bgIndex) + " in the shop");
        return;
    }
    se::setPart(*item, "SelectedBg", true);
    showPicture(*item, bgIndex);
}

// Without a record, entry 0 keeps its mark and nothing is saved.
void BackgroundShopManager::resetBgs() {
    User* user = se::playerRecord();
    list().clearSelection(user ? user->selectedBackgroundIndex : 0);
    if (user) user->updateUserValues();
}

void BackgroundShopManager::changeBackground(Button* pressed) {
    // Only a press of one of the entries counts (the press hands its button over; none is no entry).
    if (!list().holds(pressed)) return;
    User* user = se::playerRecord();
    if (!user) return;
    World& w = world();
    GameObject& item = pressed->gameObject();

    // The record still holds the old choice here, so that entry's mark survives a refused press.
    resetBgs();
    int index = item.siblingIndex();
    selectedBackgroundIndex = index;
    // The label "unlocked" leaves bgPrice at its former value, which the owned branch does not
    // read.
    if (!list().readPrice(w, item, index, bgPrice)) return;

    if (se::owns(user->unlockedBgIndexes, index)) {
        showPicture(item, index);
        user->selectedBackgroundIndex = index;
        user->selectedBackgroundName = item.name();
        se::setPart(item, "SelectedBg", true);
    } else if (bgPrice < user->coins) {
        // Entry 3 costs 1500: 1500 coins are refused, 1501 get here. Owned holds references, so
        // unlock writes straight into the record.
        se::Owned owned{user->unlockedBgIndexes, user->selectedBackgroundIndex, user->selectedBackgroundName};
        list().unlock(w, *user, owned, item, index, bgPrice, item.name());
    } else {
        ShopHost::current().ShowPopUp(false, "You dont have enough coins to unlock this item");
    }
    // After a selection or purchase the record names the new entry, so this pass clears the old
    // one's mark.
    resetBgs();
}

void BackgroundShopManager::fields(FieldVisitor& in) {
    const Sprite* shown = CurrentGameBackground ? CurrentGameBackground->sprite : nullptr;
    in.field("CurrentGameBackground", shown ? shown->name : std::string());
    in.ref("backgroundListContainer", backgroundListContainer);
    in.field("selectedBackgroundIndex", selectedBackgroundIndex);
    in.field("bgPrice", bgPrice);
    in.ref("BgTemplate", BgTemplate);
    in.ref("itemHolder", itemHolder);
    in.field("backgroundInUse", backgroundInUse_);
}

}  // namespace zest
