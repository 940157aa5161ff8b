#pragma once
// A pooled fruit. One object serves four roles, named in tools by `role`:
//   "ordinary" — thrown in play: a cut scores 1 (10 as a critical strike), falling uncut is a miss in
//                the classic mode;
//   "special"  — the arcade mode's freeze or frenzy fruit: a cut starts its effect;
//   "start"    — hangs frozen on the start screen: a cut sends the start screen away;
//   "mode"     — stands for one game mode: uncuttable for 1.1 s, then frozen until one is cut, which
//                begins that mode and throws the others away ("thrown" once it was thrown away).
// A cut hides the fruit and switches its trigger area off; its unseen body falls on while the two
// halves fly apart along the cut. Below the fall-out line (ScreenBounds.y − 10, strictly below) the
// fruit resets itself and goes back to the pool.
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class CircleCollider2D;
class FruitSlice;
class FruitSpawner;
class ParticleSystem;
class Rigidbody2D;
class Sprite;
class SpriteRenderer;

class Fruit : public Behaviour {
    ZEST_COMPONENT(Fruit)
public:
    static constexpr float kPlayGravityScale = 0.7f;
    static constexpr float kSpecialGravityScale = 0.2f;
    static constexpr float kModeFruitFreezeDelay = 1.1f;

    std::vector<FruitSlice*> currentFruitSlices;  ///< the halves; the first flies left
    bool startFruitSpawned = false;
    bool GameModeFruit = false;
    bool actualFruit = true;  ///< in play: falling uncut is a miss
    bool isSpecial = false;
    bool CriticalStrike = false;
    bool FruitNearBomb = false;
    GameObject* MainFruitSplashPref = nullptr;  ///< juice stain
    GameObject* DirFruitSplashPref = nullptr;   ///< directional splash along the cut
    ParticleSystem* FruitSliceParticlEffect = nullptr;
    GameObject* FruitMissIndicator = nullptr;
    GameObject* CriticlSSliceIndicator = nullptr;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void ChangeFruitSprite(const Sprite* FruitSprite, const Sprite* FruitSliceSprite);
    void throwFruit();
    void SpecialFruitSpawned(const GameObject* SpecialFruitEffect, int SpecialFruitIndex);
    void GameModeFruitsSpawned(int index);
    /// The same change of look, for a fruit whose type was already drawn: no random draw.
    void showAs(const Sprite* FruitSprite, const Sprite* FruitSliceSprite);
    void StartFruitSpawned();
    void FruitSliced(Vec2 sliceDir, float bladeVelocity);
    void FruitSplashEffect(Vec2 sliceDir);
    void ResetFruit();
    /// Out of the game that threw it (a restart over a running game): it can no longer be cut, its
    /// fall is no miss, and a special fruit is an ordinary one again.
    void retire();

    // Read by tools and tests.
    bool sliced() const { return fruitIsSliced; }
    Color juiceColor() const { return splashColor; }
    int gameModeIndex() const { return GameModeIndex; }
    int specialFruitIndex() const { return SpecialFruitIndex; }
    const char* role() const;
    Rigidbody2D* body() const { return fruitRB; }
    CircleCollider2D* collider() const { return fruitCollider; }
    SpriteRenderer* renderer() const { return CurrentFruitSpriteRenderer; }
    const Sprite* sliceSprite() const { return fruitSlice; }
    GameObject* specialEffect() const;

    /// Listed with each fruit object (not as a controller: there are ten).
    Shown shownAs() const override { return Shown::AsObject; }
    void fields(FieldVisitor& in) override;

private:
    Routine GamemodeFruitsFreezeDelay();
    FruitSpawner* thrower() const;
    void freezeBody(bool frozen);
    void destroySpecialEffect();

    bool fruitIsSliced = false;
    bool thrownAway_ = false;  // thrown away at a mode choice (only for the role shown to tools)
    const Sprite* fruitSlice = nullptr;
    Rigidbody2D* fruitRB = nullptr;
    Color splashColor{};
    int SpecialFruitIndex = 0;
    SpriteRenderer* CurrentFruitSpriteRenderer = nullptr;
    ObjectId localSpecialFruitEffect{};
    CircleCollider2D* fruitCollider = nullptr;
    int GameModeIndex = 0;
};

}  // namespace zest
