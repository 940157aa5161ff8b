#pragma once
// A pooled bomb. Switched on by a wave of its thrower (`BombSpawner`) and thrown at once
// (`BombEnabled`): up from a random point of the bottom edge, toward the middle, hissing with its
// fuse while it is out (the fuse falls silent while the game is paused). Below the fall-out line
// (ScreenBounds.y − 10) it goes back to the pool. A cut is handled by the thrower, which hides and
// freezes the bomb where it was cut and returns it a second later.
//
// The bomb's first child carries the explosion animation (trigger "explode"); another, untagged
// child carries the critical-strike area, so coming near a bomb never counts as cutting it.
#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class AudioSource;
class CircleCollider2D;
class Rigidbody2D;
class SpriteRenderer;

class Bomb : public Behaviour {
    ZEST_COMPONENT(Bomb)
public:
    static constexpr float kSpin = 3;
    /// The child that shows the burning fuse while the bomb flies.
    static constexpr const char* kSparkName = "Spark";

    Rigidbody2D* BombRB = nullptr;
    CircleCollider2D* BombCollider = nullptr;
    SpriteRenderer* BombSpriteRenderer = nullptr;
    Vec2 ScreenBounds{};
    AudioSource* BombFuse = nullptr;  ///< the bomb's own channel with the fuse loop

    /// The set-up step, at creation: looks its parts up, copies the screen bounds and parks the
    /// bomb at the middle of the bottom edge.
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    /// Throws the bomb: anywhere across the bottom edge, pushed toward the middle, spinning.
    void BombEnabled();

    /// Cut: hidden, area off, frozen where it was cut (the fuse still sounds until it is back in
    /// the pool).
    bool exploded() const { return exploded_; }
    void setExploded(bool on);

    Shown shownAs() const override { return Shown::AsObject; }
    void fields(FieldVisitor& in) override;

private:
    bool exploded_ = false;
};

}  // namespace zest
