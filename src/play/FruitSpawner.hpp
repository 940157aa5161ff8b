#pragma once
// The fruit thrower: owns the pool of ten fruits (made once, switched on and off, never created in
// play) and throws one at a time from the bottom edge at random intervals while `canSpawn` is set.
// On the start screen it places the start fruit and throws up the mode fruits; a chosen mode sends
// every fruit still out away.
//
// A placement of the start fruit or of the mode fruits that finds no free fruit is not lost: what
// is free is placed and the rest is retried on the following frames until every one is placed.
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class Fruit;
class Sprite;

class FruitSpawner : public Behaviour {
    ZEST_COMPONENT(FruitSpawner)
public:
    static constexpr int kPoolSize = 10;

    std::vector<const Sprite*> FruitTypes;       ///< whole-fruit image of each fruit type
    std::vector<const Sprite*> FruitSliceTypes;  ///< half image of each type, same order
    /// The start fruit's and each mode fruit's own look (none: a random type, as any throw). The
    /// look is put on after the pooled fruit drew its random type, so the game's draws stay as they are.
    const Sprite* StartFruitType = nullptr;
    const Sprite* StartFruitSliceType = nullptr;
    std::vector<const Sprite*> GameModeFruitTypes;       ///< classic, arcade, zen
    std::vector<const Sprite*> GameModeFruitSliceTypes;
    std::vector<GameObject*> SpecialFruitEffects;  ///< 0 freeze, 1 frenzy
    GameObject* fruitPref = nullptr;
    GameObject* coinBagPref = nullptr;
    float minFruitSpawnForceY = 0;
    float maxFruitSpawnForceY = 0;
    bool canSpawn = false;
    bool SPECIAL_FRUIT = false;
    bool SpecialFruitSpawned = false;
    float SpecialFruitSpawnForce = 0;
    float fruitSpawnDelay = 2;

    void Awake() override;
    void Start() override;
    void Update() override;

    /// A free fruit, switched on and given a random type; null when all ten are out.
    Fruit* getPooledFruit();
    void SpawnSpecialFruit(Fruit& specialFruit);
    /// The coin bag's chance on a throw that found a fruit.
    void SpawnCoinsBag(int coinsInTheBag);
    void startGameFruitSpawn(Vec2 startSpawnPosition);
    void SpawnGamemodeFruits(int noOfGameModes);
    /// A mode was chosen: every fruit still out is thrown away; every free one is in play again.
    void GameModeSelected();
    /// A new game is set up over a running one: every fruit still out stops counting (see
    /// `Fruit::retire`) and no special fruit is out or due.
    void RetireFruitsInPlay();

    const std::vector<GameObject*>& pool() const { return fruitPool; }
    /// The start fruit has been asked for (and is placed, or waits for a free fruit).
    bool startFruitPlaced() const { return startFruitRequested_; }
    Vec2 startFruitPosition() const { return startFruitPosition_; }
    /// Mode fruits asked for since start-up.
    int modeFruitsThrown() const { return modeFruitsRequested_; }
    float lastSpawnX() const { return fruitSpawnX; }
    Vec2 screenBounds() const { return ScreenBounds; }

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    void placeStartFruit();
    bool getFreeFruitExists() const;
    void placeModeFruit(int index);
    void throwDue();

    std::vector<GameObject*> fruitPool;
    float fruitSpawnX = 0;
    int fruitTypeIndex = 0;
    ObjectId localFruit{};
    Vec2 ScreenBounds{};
    // Placements waiting for a free fruit (see the note at the top).
    bool startFruitWaiting_ = false;
    bool startFruitRequested_ = false;
    int modeFruitsRequested_ = 0;
    Vec2 startFruitPosition_{};
    int modeFruitsPlaced_ = 0;
    int modeFruitsWanted_ = 0;
};

}  // namespace zest
