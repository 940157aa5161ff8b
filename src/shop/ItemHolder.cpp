/*
 * Reports the item lists to a field visitor as names, since the lists themselves hold only
 * pointers.
 */
#include "shop/ItemHolder.hpp"

#include <string>

#include "engine/core/FieldVisitor.hpp"
#include "engine/render/Sprite.hpp"

namespace zest {

namespace {

// A null picture becomes an empty name rather than being skipped, so each name keeps its item's
// index.
std::vector<std::string> spriteNames(const std::vector<const Sprite*>& list) {
    std::vector<std::string> names;
    for (const Sprite* s : list) names.push_back(s ? s->name : std::string());
    return names;
}

}  // namespace

void ItemHolder::fields(FieldVisitor& in) {
    in.field("listOfBladeImages", spriteNames(listOfBladeImages));
    std::vector<std::string> blades;
    for (const GameObject* b : listOfBlades) blades.push_back(b ? b->name() : std::string());
    in.field("listOfBlades", blades);
    in.field("listOfBgImages", spriteNames(listOfBgImages));
}

}  // namespace zest
