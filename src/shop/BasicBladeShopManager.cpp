/*
 * Builds the blade shop's list and turns presses on it into a selection or a purchase. Awake finds
 * the blade's manager and builds the entries, each holding a switched-off copy of its effect. That
 * copy is what selecting a blade hands to the manager, so the entries also store the trail
 * templates. A press goes through ChangeBladeFx into the player record; UpdateBladeData and
 * updateBladeFx bring the record's state back onto the entries and the blade.
 */
#include "shop/BasicBladeShopManager.hpp"

#include <algorithm>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "play/BladeManager.hpp"
#include "progress/User.hpp"
#include "shop/ItemHolder.hpp"
#include "shop/ShopEntry.hpp"
#include "shop/ShopHost.hpp"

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

// Runs through the blades in list order, since the sibling index of an entry is later used as its
// blade index.
void BasicBladeShopManager::buildList() {
    if (!itemHolder || !bladeListContainer || !bladeTemplate) return;
    World& w = world();
    const auto& blades = itemHolder->listOfBlades;
    for (size_t i = 0; i < blades.size(); ++i) {
        GameObject& item = w.Instantiate(*bladeTemplate, bladeListContainer);
        if (GameObject* holder = se::part(item, "bladeFx"); holder && blades[i]) {
            GameObject& fx = w.Instantiate(*blades[i], holder);
            // The copy stays off in the list. effectOf finds it as the holder's first child, so
            // the template's "bladeFx" part must have no children of its own.
            fx.SetActive(false);
            // The label drops the suffix of a copy's name: "Fire(Clone)" is shown as "Fire".
            if (GameObject* name = se::part(item, "BladeName"))
                if (Text* t = name->GetComponent<Text>()) t->text = shownName(fx.name());
        }
        // A blade beyond the end of the picture list keeps the template's image.
        if (GameObject* picture = se::part(item, "bladeImage"))
            if (Image* img = picture->GetComponent<Image>(); img && i < itemHolder->listOfBladeImages.size())
                img->sprite = itemHolder->listOfBladeImages[i];
        if (Button* button = item.GetComponent<Button>())
            button->onClick.add([this](Button& pressed) { ChangeBladeFx(&pressed); });
        list().showNewPrice(item, int(i));
    }
}

se::ShopList BasicBladeShopManager::list() const { return {bladeListContainer, "bladePrice", "blade", &price}; }

int BasicBladeShopManager::bladeCount() const { return list().count(itemHolder ? itemHolder->listOfBlades.size() : 0); }

GameObject* BasicBladeShopManager::entry(int index) const { return list().entry(index); }

GameObject* BasicBladeShopManager::effectOf(const GameObject& item) const {
    GameObject* holder = se::part(item, "bladeFx");
    return holder ? holder->child(0) : nullptr;
}

void BasicBladeShopManager::UpdateBladeData() {
    World& w = world();
    w.log.line("Updating the blade data right now");
    if (User* user = se::playerRecord()) list().showOwned(user->unlockedBladeIndexes);
}

// When the entry or its effect is missing, the trail, the index in use and the marks all stay as
// they were.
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
    // The manager gets a pointer to the entry's own copy, so the entry must live as long as the
    // manager may use it.
    if (BM) BM->bladeFXPref = fx;
    bladeInUse_ = index;
    se::setPart(*item, "DisabledBg", false);
    se::setPart(*item, "SelectedBg", true);
}

// The mark kept is that of the shop's own index, not the record's, so it matters whether a caller
// sets selectedBladeIndex before or after this call.
void BasicBladeShopManager::ResetBladeShop() {
    list().clearSelection(selectedBladeIndex);
    if (User* user = se::playerRecord()) user->updateUserValues();
}

void BasicBladeShopManager::ChangeBladeFx(Button* pressed) {
    // Only a press of one of the entries counts (the press hands its button over; none is no entry).
    if (!list().holds(pressed)) return;
    User* user = se::playerRecord();
    if (!user) return;
    World& w = world();
    GameObject& item = pressed->gameObject();

    // selectedBladeIndex still names the previous press here, so that entry keeps its mark through
    // this first pass.
    ResetBladeShop();
    w.log.line("Blade name = " + item.name());
    GameObject* fx = effectOf(item);
    std::string fxName = fx ? fx->name() : std::string();
    w.log.line("blade fx name = " + fxName);
    int index = item.siblingIndex();
    selectedBladeIndex = index;
    // An unreadable label ends the press before the record's choice or coins change.
    if (!list().readPrice(w, item, index, bladePrice)) return;

    if (se::owns(user->unlockedBladeIndexes, index)) {
        w.log.line("The blade is unlocked");
        user->selectedBladeIndex = index;
        // The record gets the effect copy's full name, not the shortened one on the label.
        user->selectedBladeName = fxName;
        if (BM && fx) BM->bladeFXPref = fx;
        if (fx) bladeInUse_ = index;
        se::setPart(item, "SelectedBg", true);
    } else if (bladePrice >= user->coins) {
        // An equal amount is not enough: blade 2 costs 2000, so 2000 coins end here and 2001 go on
        // to the purchase.
        w.log.line("Not Enough coins");
        ShopHost::current().ShowPopUp(false, "You dont have enough coins to unlock this item");
        ResetBladeShop();
        return;
    } else {
        w.log.line("Can unlock blade");
        se::Owned owned{user->unlockedBladeIndexes, user->selectedBladeIndex, user->selectedBladeName};
        list().unlock(w, *user, owned, item, index, bladePrice, fxName);
    }
    user->updateUserValues();
    // selectedBladeIndex is now the pressed entry, so this pass clears the mark the first one
    // kept.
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
