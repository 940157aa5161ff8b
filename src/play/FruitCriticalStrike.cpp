/*
 * Turns trigger contacts into a flag on the fruit: entering sets FruitNearBomb and leaving clears
 * it, and both handlers share one filter that gives null for other objects.
 */
#include "play/FruitCriticalStrike.hpp"

#include "engine/physics/Collider2D.hpp"
#include "play/Fruit.hpp"

namespace zest {

namespace {
Fruit* fruitOf(Collider2D& other) {
    GameObject& obj = other.gameObject();
    if (obj.name().find("Fruit") == std::string::npos) return nullptr;
    return obj.GetComponent<Fruit>();
}
}  // namespace

void FruitCriticalStrike::OnTriggerEnter2D(Collider2D& other) {
    if (Fruit* f = fruitOf(other)) f->FruitNearBomb = true;
}

void FruitCriticalStrike::OnTriggerExit2D(Collider2D& other) {
    if (Fruit* f = fruitOf(other)) f->FruitNearBomb = false;
}

}  // namespace zest
