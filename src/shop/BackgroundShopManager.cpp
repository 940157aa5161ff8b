#include "shop/BackgroundShopManager.hpp"

#include <algorithm>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "progress/Analytics.hpp"
#include "progress/User.hpp"
#include "shop/ItemHolder.hpp"
#include "shop/ShopEntry.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace se = shop_entry;

BackgroundShopManager* BackgroundShopManager::instance = nullptr;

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
        if (i == 0) {
            se::setPrice(item, "BgPrice", se::kUnlocked);
            se::setPart(item, "DisabledBg", false);
        } else {
            se::setPrice(item, "BgPrice", std::to_string(price(int(i))));
        }
    }
}

int BackgroundShopManager::backgroundCount() const {
    if (backgroundListContainer && backgroundListContainer->childCount() > 0)
        return int(backgroundListContainer->childCount());
    return itemHolder ? int(itemHolder->listOfBgImages.size()) : 0;
}

GameObject* BackgroundShopManager::entry(int index) const {
    return backgroundListContainer && index >= 0 ? backgroundListContainer->child(size_t(index)) : nullptr;
}

void BackgroundShopManager::UpdateBgData() {
    User* user = se::playerRecord();
    if (!user) return;
    for (int i = 1; i < backgroundCount(); ++i) {
        GameObject* item = entry(i);
        if (!item) continue;
        bool owned = se::owns(user->unlockedBgIndexes, i);
        se::setPrice(*item, "BgPrice", owned ? se::kUnlocked : std::to_string(price(i)));
        se::setPart(*item, "DisabledBg", !owned);
    }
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

void BackgroundShopManager::resetBgs() {
    User* user = se::playerRecord();
    int keep = user ? user->selectedBackgroundIndex : 0;
    for (int i = 0; i < backgroundCount(); ++i)
        if (i != keep)
            if (GameObject* item = entry(i)) se::setPart(*item, "SelectedBg", false);
    if (user) user->updateUserValues();
}

void BackgroundShopManager::changeBackground(Button* pressed) {
    // Only a press of one of the entries counts (the press hands its button over; none is no entry).
    if (!pressed || !backgroundListContainer || pressed->gameObject().parent() != backgroundListContainer) return;
    User* user = se::playerRecord();
    if (!user) return;
    World& w = world();
    GameObject& item = pressed->gameObject();

    resetBgs();
    int index = item.siblingIndex();
    selectedBackgroundIndex = index;
    std::string label = se::price(item, "BgPrice");
    if (label != se::kUnlocked && !se::parsePrice(label, bgPrice)) {
        w.log.line("The price of background " + std::to_string(index) + " cannot be read: \"" + label + "\"");
        return;
    }

    if (se::owns(user->unlockedBgIndexes, index)) {
        showPicture(item, index);
        user->selectedBackgroundIndex = index;
        user->selectedBackgroundName = item.name();
        se::setPart(item, "SelectedBg", true);
    } else if (bgPrice < user->coins) {
        se::setPart(item, "DisabledBg", false);
        se::setPart(item, "SelectedBg", true);
        se::setPrice(item, "BgPrice", se::kUnlocked);
        user->unlockedBgIndexes.push_back(index);
        user->selectedBackgroundIndex = index;
        user->selectedBackgroundName = item.name();
        if (index != 0) {
            user->updateCoins(user->coins - bgPrice);
            if (UIManager* u = se::interfaceController()) u->ShowPopUp(false, "Congratulations!!!, You unlocked a new background");
            Analytics::Log(w, "Unlocked " + item.name());
            if (UIManager* u = se::interfaceController()) u->playNewHighScoreEffect();
        }
    } else {
        if (UIManager* u = se::interfaceController()) u->ShowPopUp(false, "You dont have enough coins to unlock this item");
    }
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
