#pragma once
// One half of a cut fruit: a child object of the fruit with its own body and renderer, switched off
// until the cut and back off when it falls out or its fruit returns to the pool.
#include "engine/core/Behaviour.hpp"

namespace zest {

class Fruit;
class Rigidbody2D;
class Sprite;
class SpriteRenderer;

class FruitSlice : public Behaviour {
    ZEST_COMPONENT(FruitSlice)
public:
    Rigidbody2D* FruitSliceRB = nullptr;
    SpriteRenderer* sliceSpriteRenderer = nullptr;
    float sliceForceDirX = 0;  ///< −1, 0 or 1: the horizontal direction of the last launch
    Fruit* parentFruit = nullptr;

    void Awake() override;
    void Update() override;

    /// Switched on showing `fruitSlice`; the first half (index 0) flies left, a later one straight
    /// up or to the right with equal chance.
    void ActivateFruitSlices(const Sprite* fruitSlice, int fruitSliceIndex);
    /// Switched off and put back at the fruit's centre.
    void DeactivateFruitSlices();
    /// After the cut has turned the fruit: the half flies on its own, no longer carried by the
    /// fruit's unseen body (it is a child of the fruit again once switched off).
    void flyFree();

    void fields(FieldVisitor& in) override;

private:
    int siblingIndex_ = -1;
};

}  // namespace zest
