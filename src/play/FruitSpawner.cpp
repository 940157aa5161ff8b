#include "play/FruitSpawner.hpp"

#include "engine/Inspect.hpp"

namespace zest {

void FruitSpawner::startGameFruitSpawn(Vec2 startSpawnPosition) {
    startFruitPlaced_ = true;
    startFruitPosition_ = startSpawnPosition;
}

void FruitSpawner::SpawnGamemodeFruits(int noOfGameModes) { modeFruitsThrown_ += noOfGameModes; }

bool FruitSpawner::inspect(Inspector& in) const {
    in.field("canSpawn", canSpawn);
    return true;
}

}  // namespace zest
