#pragma once
// What both shops do to their entries: find a part by its fixed child name, switch marks, and write
// or read the price label. A price label may carry a "Coin" icon child, shown beside a price and
// hidden beside the word "unlocked". And what both reach: the player record and the interface.
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class GameObject;
class UIManager;
class User;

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

/// The player record through the game controller, or null before there is one.
User* playerRecord();
/// The interface controller through the game controller, or null.
UIManager* interfaceController();
/// Whether an owned list holds the index.
bool owns(const std::vector<int>& list, int index);

}  // namespace shop_entry
}  // namespace zest
