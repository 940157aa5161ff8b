#include "shop/BasicBladeShopManager.hpp"

#include <algorithm>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "play/BladeManager.hpp"
#include "progress/Analytics.hpp"
#include "progress/User.hpp"
#include "shop/ItemHolder.hpp"
#include "shop/ShopEntry.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace se = shop_entry;

BasicBladeShopManager* BasicBladeShopManager::instance = nullptr;

namespace {

/// The part of a copy's name before its first "(", or the whole name.
std::string shownName(const std::string& name) { return name.substr(0, name.find('(')); }

}  // namespace

void BasicBladeShopManager::Awake() {
    if (blade) BM = blade->GetComponent<BladeManager>();
    buildList();
}

void BasicBladeShopManager::buildList() {
    if (!itemHolder || !bladeListContainer || !bladeTemplate) return;
    World& w = world();
    const auto& blades = itemHolder->listOfBlades;
    for (size_t i = 0; i < blades.size(); ++i) {
        GameObject& item = w.Instantiate(*bladeTemplate, bladeListContainer);
        if (GameObject* holder = se::part(item, "bladeFx"); holder && blades[i]) {
            GameObject& fx = w.Instantiate(*blades[i], holder);
            fx.SetActive(false);
            if (GameObject* name = se::part(item, "BladeName"))
                if (Text* t = name->GetComponent<Text>()) t->text = shownName(fx.name());
        }
        if (GameObject* picture = se::part(item, "bladeImage"))
            if (Image* img = picture->GetComponent<Image>(); img && i < itemHolder->listOfBladeImages.size())
                img->sprite = itemHolder->listOfBladeImages[i];
        if (Button* button = item.GetComponent<Button>())
            button->onClick.add([this](Button& pressed) { ChangeBladeFx(&pressed); });
        if (i == 0) {
            se::setPrice(item, "bladePrice", se::kUnlocked);
            se::setPart(item, "DisabledBg", false);
        } else {
            se::setPrice(item, "bladePrice", std::to_string(price(int(i))));
        }
    }
}

int BasicBladeShopManager::bladeCount() const {
    if (bladeListContainer && bladeListContainer->childCount() > 0) return int(bladeListContainer->childCount());
    return itemHolder ? int(itemHolder->listOfBlades.size()) : 0;
}

GameObject* BasicBladeShopManager::entry(int index) const {
    return bladeListContainer && index >= 0 ? bladeListContainer->child(size_t(index)) : nullptr;
}

GameObject* BasicBladeShopManager::effectOf(const GameObject& item) const {
    GameObject* holder = se::part(item, "bladeFx");
    return holder ? holder->child(0) : nullptr;
}

void BasicBladeShopManager::UpdateBladeData() {
    World& w = world();
    w.log.line("Updating the blade data right now");
    User* user = se::playerRecord();
    if (!user) return;
    for (int i = 1; i < bladeCount(); ++i) {
        GameObject* item = entry(i);
        if (!item) continue;
        bool owned = se::owns(user->unlockedBladeIndexes, i);
        se::setPrice(*item, "bladePrice", owned ? se::kUnlocked : std::to_string(price(i)));
        se::setPart(*item, "DisabledBg", !owned);
    }
}

void BasicBladeShopManager::updateBladeFx(int index) {
    World& w = world();
    w.log.line("The blade index is = " + std::to_string(index));
    w.log.line("The blade list container size is = " +
               (bladeListContainer ? bladeListContainer->name() : std::string("null")));
    GameObject* item = entry(index);
    GameObject* fx = item ? effectOf(*item) : nullptr;
    if (!fx) {
        // The record is checked against the list when it is loaded, so this is a scene fault.
        w.log.line("There is no blade " + std::to_string(index) + " in the shop");
        return;
    }
    w.log.line("FX NAME is = " + fx->name());
    if (BM) BM->bladeFXPref = fx;
    bladeInUse_ = index;
    se::setPart(*item, "DisabledBg", false);
    se::setPart(*item, "SelectedBg", true);
}

void BasicBladeShopManager::ResetBladeShop() {
    for (int i = 0; i < bladeCount(); ++i)
        if (i != selectedBladeIndex)
            if (GameObject* item = entry(i)) se::setPart(*item, "SelectedBg", false);
    if (User* user = se::playerRecord()) user->updateUserValues();
}

void BasicBladeShopManager::ChangeBladeFx(Button* pressed) {
    // Only a press of one of the entries counts (the press hands its button over; none is no entry).
    if (!pressed || !bladeListContainer || pressed->gameObject().parent() != bladeListContainer) return;
    User* user = se::playerRecord();
    if (!user) return;
    World& w = world();
    GameObject& item = pressed->gameObject();

    ResetBladeShop();
    w.log.line("Blade name = " + item.name());
    GameObject* fx = effectOf(item);
    std::string fxName = fx ? fx->name() : std::string();
    w.log.line("blade fx name = " + fxName);
    int index = item.siblingIndex();
    selectedBladeIndex = index;
    std::string label = se::price(item, "bladePrice");
    if (label != se::kUnlocked && !se::parsePrice(label, bladePrice)) {
        w.log.line("The price of blade " + std::to_string(index) + " cannot be read: \"" + label + "\"");
        return;
    }

    if (se::owns(user->unlockedBladeIndexes, index)) {
        w.log.line("The blade is unlocked");
        user->selectedBladeIndex = index;
        user->selectedBladeName = fxName;
        if (BM && fx) BM->bladeFXPref = fx;
        if (fx) bladeInUse_ = index;
        se::setPart(item, "SelectedBg", true);
    } else if (bladePrice >= user->coins) {
        w.log.line("Not Enough coins");
        if (UIManager* u = se::interfaceController()) u->ShowPopUp(false, "You dont have enough coins to unlock this item");
        ResetBladeShop();
        return;
    } else {
        w.log.line("Can unlock blade");
        se::setPart(item, "DisabledBg", false);
        se::setPart(item, "SelectedBg", true);
        se::setPrice(item, "bladePrice", se::kUnlocked);
        user->unlockedBladeIndexes.push_back(index);
        user->selectedBladeIndex = index;
        user->selectedBladeName = fxName;
        if (index != 0) {
            user->updateCoins(user->coins - bladePrice);
            if (UIManager* u = se::interfaceController()) u->ShowPopUp(false, "Congratulations!!!, You unlocked a new blade");
            Analytics::Log(w, "Unlocked " + fxName);
            if (UIManager* u = se::interfaceController()) u->playNewHighScoreEffect();
        }
    }
    user->updateUserValues();
    ResetBladeShop();
}

void BasicBladeShopManager::fields(FieldVisitor& in) {
    in.ref("BM", BM);
    in.ref("defaultBlade", defaultBlade);
    in.ref("bladeListContainer", bladeListContainer);
    in.ref("blade", blade);
    in.field("bladePrice", bladePrice);
    in.field("selectedBladeIndex", selectedBladeIndex);
    in.ref("itemHolder", itemHolder);
    in.ref("bladeTemplate", bladeTemplate);
    in.field("bladeInUse", bladeInUse_);
}

}  // namespace zest
