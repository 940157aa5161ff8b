#include "play/FruitSlice.hpp"

#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/core/World.hpp"
#include "play/Fruit.hpp"
#include "play/Referee.hpp"

namespace zest {

namespace {
constexpr float kSideForce = 4;
}

void FruitSlice::Awake() {
    FruitSliceRB = gameObject().GetComponent<Rigidbody2D>();
    sliceSpriteRenderer = gameObject().GetComponent<SpriteRenderer>();
    parentFruit = nullptr;
    for (GameObject* p = gameObject().parent(); p && !parentFruit; p = p->parent()) parentFruit = p->GetComponent<Fruit>();
}

void FruitSlice::Update() {
    if (transform().position().y < Referee::current().fallOutLine()) DeactivateFruitSlices();
}

void FruitSlice::ActivateFruitSlices(const Sprite* fruitSlice, int fruitSliceIndex) {
    gameObject().SetActive(true);
    Random& rnd = world().random;
    sliceForceDirX = fruitSliceIndex == 0 ? -1.0f : float(rnd.Range(0, 2));
    if (sliceSpriteRenderer) sliceSpriteRenderer->sprite = fruitSlice;
    if (FruitSliceRB) {
        // A half starts at rest each time: the launch is an impulse added to it.
        FruitSliceRB->velocity = {};
        FruitSliceRB->angularVelocity = 0;
        FruitSliceRB->AddForce({sliceForceDirX * kSideForce, rnd.Range(2.0f, 6.0f)}, ForceMode2D::Impulse);
    }
}

void FruitSlice::flyFree() {
    // Physics moves a child object along with its parent; the unseen fruit falls and spins on, so a
    // flying half hangs under the fruit's own parent instead and returns to the fruit afterwards.
    GameObject& obj = gameObject();
    if (!parentFruit || obj.parent() != &parentFruit->gameObject()) return;
    siblingIndex_ = obj.siblingIndex();
    obj.setParent(parentFruit->gameObject().parent(), true);
}

void FruitSlice::DeactivateFruitSlices() {
    GameObject& obj = gameObject();
    obj.SetActive(false);
    if (parentFruit && obj.parent() != &parentFruit->gameObject()) {
        obj.setParent(&parentFruit->gameObject());
        if (siblingIndex_ >= 0) obj.setSiblingIndex(siblingIndex_);
    }
    transform().localPosition = {};
    transform().localRotation = 0;
}

void FruitSlice::fields(FieldVisitor& in) {
    in.link(parentFruit);
    in.link(FruitSliceRB);
    in.link(sliceSpriteRenderer);
}

}  // namespace zest
