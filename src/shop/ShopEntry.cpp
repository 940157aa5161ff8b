/*
 * Does the entry work both shops share, from finding parts by name to applying a purchase. The
 * price label is data as well as display: showNewPrice and showOwned write it, and readPrice takes
 * a press's price back from its text. ShopList holds only pointers, so each step reads the entries
 * as they are at that moment, and a part an entry lacks is passed over.
 */
#include "shop/ShopEntry.hpp"

#include <algorithm>
#include <charconv>

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "progress/Analytics.hpp"
#include "progress/User.hpp"
#include "shop/ShopHost.hpp"

namespace zest::shop_entry {

// With several children of one name the first that is not destroyed is taken.
GameObject* part(const GameObject& entry, std::string_view name) {
    for (GameObject* c : entry.children())
        if (c->name() == name && !c->destroyed()) return c;
    return nullptr;
}

void setPart(const GameObject& entry, std::string_view name, bool on) {
    if (GameObject* p = part(entry, name)) p->SetActive(on);
}

bool partOn(const GameObject& entry, std::string_view name) {
    GameObject* p = part(entry, name);
    return p && p->activeSelf();
}

void setPrice(const GameObject& entry, std::string_view label, std::string text) {
    GameObject* p = part(entry, label);
    if (!p) return;
    // This must be worked out before text is moved into the label below.
    bool isPrice = text != kUnlocked;
    if (Text* t = p->GetComponent<Text>()) t->text = std::move(text);
    if (GameObject* coin = part(*p, "Coin")) coin->SetActive(isPrice);
}

std::string price(const GameObject& entry, std::string_view label) {
    GameObject* p = part(entry, label);
    Text* t = p ? p->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string();
}

// Nine digits at most keep the value within a 32-bit int: 999999999 fits, while ten digits might
// not. The digit check also refuses a minus sign, which from_chars would accept. On a refusal by
// these checks out is unchanged.
bool parsePrice(std::string_view text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{};
}

User* playerRecord() { return ShopHost::current().playerRecord(); }

bool owns(const std::vector<int>& list, int index) { return std::find(list.begin(), list.end(), index) != list.end(); }

GameObject* ShopList::entry(int index) const { return list && index >= 0 ? list->child(size_t(index)) : nullptr; }

// An existing but empty container also gives the planned number, so callers passing 0 loop over
// nothing until entries are built.
int ShopList::count(size_t planned) const {
    return list && list->childCount() > 0 ? int(list->childCount()) : int(planned);
}

bool ShopList::holds(const Button* pressed) const {
    return pressed && list && pressed->gameObject().parent() == list;
}

void ShopList::showNewPrice(const GameObject& item, int index) const {
    if (index == 0) {
        setPrice(item, priceLabel, kUnlocked);
        setPart(item, "DisabledBg", false);
    } else {
        setPrice(item, priceLabel, std::to_string(priceOf(index)));
    }
}

void ShopList::showOwned(const std::vector<int>& owned) const {
    // Entry 0 is left out because showNewPrice has already unlocked it for good.
    for (int i = 1; i < count(0); ++i) {
        GameObject* item = entry(i);
        if (!item) continue;
        bool has = owns(owned, i);
        setPrice(*item, priceLabel, has ? kUnlocked : std::to_string(priceOf(i)));
        setPart(*item, "DisabledBg", !has);
    }
}

void ShopList::clearSelection(int keep) const {
    for (int i = 0; i < count(0); ++i)
        if (i != keep)
            if (GameObject* item = entry(i)) setPart(*item, "SelectedBg", false);
}

bool ShopList::readPrice(World& w, const GameObject& item, int index, int& out) const {
    std::string label = price(item, priceLabel);
    if (label == kUnlocked || parsePrice(label, out)) return true;
    w.log.line(std::string("The price of ") + kind + " " + std::to_string(index) + " cannot be read: \"" + label + "\"");
    return false;
}

void ShopList::unlock(World& w, User& user, Owned owned, GameObject& item, int index, int cost,
                      const std::string& name) const {
    setPart(item, "DisabledBg", false);
    setPart(item, "SelectedBg", true);
    setPrice(item, priceLabel, kUnlocked);
    // These are references into the record, so it already holds the item when updateCoins saves
    // it.
    owned.indexes.push_back(index);
    owned.selectedIndex = index;
    owned.selectedName = name;
    // Entry 0 returns before updateCoins, so saving its choice is left to the caller.
    if (index == 0) return;
    // The new total is passed, not the cost: 1501 coins less 1500 passes 1.
    user.updateCoins(user.coins - cost);
    ShopHost& host = ShopHost::current();
    host.ShowPopUp(false, std::string("Congratulations!!!, You unlocked a new ") + kind);
    Analytics::Log(w, "Unlocked " + name);
    host.playNewHighScoreEffect();
}

}  // namespace zest::shop_entry
