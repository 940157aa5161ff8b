#pragma once
// What both shops do to their entries: find a part by its fixed child name, switch marks, and write
// or read the price label. A price label may carry a "Coin" icon child, shown beside a price and
// hidden beside the word "unlocked". And what both reach: the player record and the interface. A
// `ShopList` is one shop's row of entries, whose steps (prices and marks from the record, a
// press's price, an unlock) are the same in both shops.
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class Button;
class GameObject;
class User;
class World;

namespace shop_entry {

inline constexpr const char* kUnlocked = "unlocked";

/// The entry's direct child of that name, or null.
GameObject* part(const GameObject& entry, std::string_view name);
/// Switches the entry's child of that name on or off (when it has one).
void setPart(const GameObject& entry, std::string_view name, bool on);
/// Whether the entry's child of that name is switched on.
bool partOn(const GameObject& entry, std::string_view name);
/// Writes the price label (its "Coin" icon shows beside a number only).
void setPrice(const GameObject& entry, std::string_view label, std::string text);
/// The price label's text (empty when the entry has no such label).
std::string price(const GameObject& entry, std::string_view label);
/// Reads a price written in plain decimal digits; false for anything else.
bool parsePrice(std::string_view text, int& out);

/// The player record through the shops' host, or null before there is one.
User* playerRecord();
/// Whether an owned list holds the index.
bool owns(const std::vector<int>& list, int index);

/// Where the player record keeps what a shop sells: the indexes owned and the one chosen.
struct Owned {
    std::vector<int>& indexes;
    int& selectedIndex;
    std::string& selectedName;
};

/// One shop's entries under `list`, each with a price label named `priceLabel`; `kind` names what
/// is sold in its messages ("blade", "background"). Entry 0 is free.
struct ShopList {
    GameObject* list = nullptr;
    const char* priceLabel = "";
    const char* kind = "";
    int (*priceOf)(int index) = nullptr;

    /// Entry `index`, or null.
    GameObject* entry(int index) const;
    /// The entries once built, else the `planned` number.
    int count(size_t planned) const;
    /// Whether `pressed` is the button of one of the entries (null is no press).
    bool holds(const Button* pressed) const;
    /// A new entry's price: "unlocked" and no lock for entry 0, its price for the others.
    void showNewPrice(const GameObject& entry, int index) const;
    /// Price labels and lock marks of entries 1 and up from the indexes owned.
    void showOwned(const std::vector<int>& owned) const;
    /// Clears the selection marks of every entry but `keep`.
    void clearSelection(int keep) const;
    /// The pressed entry's price into `out` ("unlocked" leaves it); false, logged, for a label that
    /// is neither.
    bool readPrice(World& w, const GameObject& entry, int index, int& out) const;
    /// Buys entry `index` for `price`: its marks and label, the record's indexes and choice (before
    /// the coins are taken, which saves), and but for entry 0 the coins, the congratulation, the
    /// analytics line "Unlocked <name>" and the new-best effect.
    void unlock(World& w, User& user, Owned owned, GameObject& entry, int index, int price,
                const std::string& name) const;
};

}  // namespace shop_entry
}  // namespace zest
