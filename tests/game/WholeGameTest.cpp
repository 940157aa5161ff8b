// A whole classic game through the simulator, as a player would play it: slice the start fruit,
// slice the classic mode fruit, let three fruits fall, see the game-over screen, play again, leave
// for the start screen.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../common/SimDriver.hpp"
#include "game/GameManager.hpp"

using namespace zest;
using nlohmann::json;
using zest::testing::SimRun;

namespace {

struct Sim : SimRun {
    Sim() : SimRun({.seed = 11, .clock = "2024-01-01T00:00:00Z"}) {}
    json gm() { return state()["controllers"]["GameManager"]; }
};

/// The name of the highest hanging mode fruit: mode fruit 0 (classic) is thrown highest.
std::string classicFruit(const json& state) {
    std::string name;
    double best = -1e9;
    for (auto& o : state["objects"])
        if (o.value("role", "") == "mode" && o["y"].get<double>() > best) best = o["y"], name = o["name"];
    return name;
}

}  // namespace

TEST(WholeGame, AClassicGameFromTheStartFruitToTheStartScreenAgain) {
    Sim s;
    s.seconds(1);
    json st = s.state();
    std::string startFruit;
    for (auto& o : st["objects"])
        if (o.value("role", "") == "start") startFruit = o["name"];
    ASSERT_FALSE(startFruit.empty());
    s.send({{"cmd", "slice"}, {"name", startFruit}});
    s.seconds(3);
    std::string classic = classicFruit(s.state());
    ASSERT_FALSE(classic.empty());
    s.send({{"cmd", "slice"}, {"name", classic}});
    s.seconds(1.6f);
    json c = s.state()["controllers"];
    EXPECT_TRUE(c["GameModemanager"]["ClassicModeEnabled"].get<bool>());
    EXPECT_TRUE(c["FruitSpawner"]["canSpawn"].get<bool>());
    EXPECT_EQ(s.count("sound", "clip", "Game-Mode-Select"), 1);
    EXPECT_EQ(s.count("music", "name", "MainMenuSound"), 2) << "played at start-up, stopped at the choice";

    // Nobody slices: the third missed fruit ends the game.
    for (int i = 0; i < 120 && !s.gm()["GAMEOVER"].get<bool>(); ++i) s.seconds(0.5f);
    json gm = s.gm();
    ASSERT_TRUE(gm["GAMEOVER"].get<bool>());
    EXPECT_EQ(gm["MISSED_FRUITS"], 3);
    s.seconds(3.5f);
    json ui = s.state()["ui"];
    const std::string rows = "Canvas/GameOverUI/GameOverPanel/GameOverDetailsParent/";
    for (const char* row : {"Fruits Cut", "Coins earned", "Critical"}) {
        EXPECT_EQ(ui[rows + row]["text"], row);
        EXPECT_EQ(ui[rows + row + "/Value"]["text"], "0") << row;
    }
    EXPECT_EQ(s.count("sound", "clip", "time-up"), 1);
    EXPECT_EQ(s.count("sound", "clip", "Game-Over"), 1);

    // Play again in the same mode.
    GameManager::instance->PlayAgain();
    s.seconds(1.6f);
    c = s.state()["controllers"];
    EXPECT_FALSE(c["GameManager"]["GAMEOVER"].get<bool>());
    EXPECT_EQ(c["GameManager"]["MISSED_FRUITS"], 0);
    EXPECT_TRUE(c["GameModemanager"]["ClassicModeEnabled"].get<bool>());
    EXPECT_TRUE(c["FruitSpawner"]["canSpawn"].get<bool>());

    // Leave for the start screen: the scene is built again and the record loaded afresh.
    s.events.clear();
    GameManager::instance->ExitGameToHome();
    s.seconds(1);
    c = s.state()["controllers"];
    EXPECT_FALSE(c["GameModemanager"]["ClassicModeEnabled"].get<bool>());
    EXPECT_EQ(s.count("analytics", "name", "ExitToHome"), 1);
    EXPECT_EQ(s.count("analytics", "name", "LocalDataLoad"), 1);
    EXPECT_EQ(s.count("analytics", "name", "NoSaveLocal"), 0);
    int vibrations = 0;
    for (auto& e : s.events) vibrations += e["type"] == "vibrate" && e["ms"] == 200;
    EXPECT_EQ(vibrations, 1) << "one vibration for leaving, traced once";
}
