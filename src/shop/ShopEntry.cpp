#include "shop/ShopEntry.hpp"

#include <algorithm>
#include <charconv>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"

namespace zest::shop_entry {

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
    bool isPrice = text != kUnlocked;
    if (Text* t = p->GetComponent<Text>()) t->text = std::move(text);
    if (GameObject* coin = part(*p, "Coin")) coin->SetActive(isPrice);
}

std::string price(const GameObject& entry, std::string_view label) {
    GameObject* p = part(entry, label);
    Text* t = p ? p->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string();
}

bool parsePrice(std::string_view text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{};
}

User* playerRecord() { return GameManager::instance ? GameManager::instance->currentLocalUser : nullptr; }

UIManager* interfaceController() { return GameManager::instance ? GameManager::instance->UIM : nullptr; }

bool owns(const std::vector<int>& list, int index) { return std::find(list.begin(), list.end(), index) != list.end(); }

}  // namespace zest::shop_entry
