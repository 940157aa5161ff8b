// The game scene is built with every reference its controllers describe, and the wiring check sees
// them: one taken away is named.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/GameWorld.hpp"
#include "engine/core/Wiring.hpp"
#include "game/GameManager.hpp"

using namespace zest;
using namespace zest::testing;

TEST(GameScene, IsBuiltWithEveryReferenceAndTheCheckNamesOneTakenAway) {
    GameWorld g;
    g.step();
    for (const std::string& line : g.take({"log"})) EXPECT_EQ(line.find("was built without"), std::string::npos) << line;
    EXPECT_TRUE(missingReferences(g.world).empty());

    GameManager::instance->UIM = nullptr;
    GameManager::instance->StartFruitGameOption = nullptr;
    std::vector<std::string> missing = missingReferences(g.world);
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (std::vector<std::string>{"GameManager.StartFruitGameOption", "GameManager.UIM"}));
}
