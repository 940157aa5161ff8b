#pragma once
// The fruit thrower: throws fruits only while `canSpawn` is true, places the start fruit and throws
// the mode fruits on request.
#include "engine/Behaviour.hpp"
#include "engine/Math.hpp"

namespace zest {

class FruitSpawner : public Behaviour {
    ZEST_COMPONENT(FruitSpawner)
public:
    bool canSpawn = false;

    void startGameFruitSpawn(Vec2 startSpawnPosition);
    void SpawnGamemodeFruits(int noOfGameModes);

    bool startFruitPlaced() const { return startFruitPlaced_; }
    Vec2 startFruitPosition() const { return startFruitPosition_; }
    int modeFruitsThrown() const { return modeFruitsThrown_; }

    bool inspect(Inspector& in) const override;

private:
    bool startFruitPlaced_ = false;
    Vec2 startFruitPosition_{};
    int modeFruitsThrown_ = 0;
};

}  // namespace zest
