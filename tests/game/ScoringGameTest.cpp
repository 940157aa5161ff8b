// Whole games through the simulator with fixed seeds, played by a small bot that cuts what it
// should: a classic game lost to a bomb, an arcade game with a freeze and a frenzy run to 00:00, a
// zen game without bombs; and set pieces: a five-fruit swipe worth 17, a critical strike worth 10,
// two bombs in one swipe, a bomb cut in the frame of the third miss.
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../common/SimDriver.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "game/GameManager.hpp"
#include "play/Bomb.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "sim/Simulator.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using nlohmann::json;
using zest::testing::SimRun;

namespace {

class Game : public SimRun {
public:
    explicit Game(uint64_t seed) : SimRun({.seed = seed, .clock = "2024-01-01T00:00:00Z"}) {}
    json gm() { return state()["controllers"]["GameManager"]; }

    /// Start-up, the start fruit, then the fruit of `mode`; returns once the lead-in is over.
    void choose(int mode) {
        seconds(1);
        sliceFirst([](const json& o) { return o.value("role", "") == "start"; });
        seconds(2.5);
        sliceFirst([mode](const json& o) { return o.value("role", "") == "mode" && o["gameModeIndex"] == mode; });
        seconds(1.6);
    }

    /// Plays until the game is over (or `maxSeconds` of real time): cuts every ordinary or special
    /// fruit and every coin bag that has risen into the field and has no bomb near it; with
    /// `cutBombs`, also cuts bombs once the score reaches `bombsFrom`.
    json play(double maxSeconds, bool cutBombs = false, int bombsFrom = 0) {
        for (int frame = 0; frame < int(maxSeconds * 60);) {
            json s = state();
            const json& g = s["controllers"]["GameManager"];
            if (g["GAMEOVER"].get<bool>()) return s;
            std::vector<json> bombs, targets;
            for (auto& o : s["objects"]) {
                bool risen = o["y"].get<double>() > -2.5;
                if (o["tag"] == "bomb" && !o["exploded"].get<bool>()) bombs.push_back(o);
                bool fruit = o["tag"] == "fruit" && !o["sliced"].get<bool>() &&
                             (o["role"] == "ordinary" || o["role"] == "special");
                bool bag = o["tag"] == "coinBag" && !o["sliced"].get<bool>();
                if ((fruit || bag) && risen) targets.push_back(o);
            }
            const json* target = nullptr;
            if (cutBombs && g["TTL_FRUITS_CUT"].get<int>() >= bombsFrom)
                for (auto& b : bombs)
                    if (b["y"].get<double>() > -2.5) target = &b;
            for (auto& t : targets) {
                if (target) break;
                bool clear = true;
                for (auto& b : bombs)
                    clear = clear && std::hypot(b["x"].get<double>() - t["x"].get<double>(),
                                                b["y"].get<double>() - t["y"].get<double>()) > 2.2;
                if (clear) target = &t;
            }
            if (target) {
                send({{"cmd", "slice"}, {"id", (*target)["id"]}, {"frames", 3}, {"span", 1.2}, {"angle", 90}});
                frame += 5;
            } else {
                send({{"cmd", "step"}, {"frames", 4}});
                frame += 4;
            }
        }
        return state();
    }

    int sounds(const std::string& clip) const { return count("sound", "clip", clip); }
    World& world() { return sim->world(); }

private:
    template <class Pred>
    void sliceFirst(Pred pred) {
        const json s = state();
        for (auto& o : s["objects"])
            if (pred(o)) {
                send({{"cmd", "slice"}, {"id", o["id"]}});
                return;
            }
        ADD_FAILURE() << "nothing to slice";
    }
};

}  // namespace

TEST(ScoringGame, AClassicGameWithCutsIsLostToABomb) {
    Game g(21);
    g.choose(0);
    json s = g.play(240, true, 25);
    const json& gm = s["controllers"]["GameManager"];
    ASSERT_TRUE(gm["GAMEOVER"].get<bool>());
    EXPECT_GE(gm["TTL_FRUITS_CUT"].get<int>(), 25);
    EXPECT_LT(gm["MISSED_FRUITS"].get<int>(), 3);
    EXPECT_GE(gm["FRUITS_CUT_IN_1GAME"].get<int>(), 20);
    EXPECT_LT(gm["MAX_FRUIT_SPAWN_DELAY"].get<double>(), 2.0) << "the pace quickened";
    EXPECT_EQ(g.count("log", "text", "GAME OVER AMIGO"), 1);
    EXPECT_EQ(g.sounds("Bomb-explode"), 1);
    EXPECT_EQ(g.sounds("time-up"), 1);
    EXPECT_GE(g.sounds("Throw-bomb"), 1);
    g.seconds(1.5);
    EXPECT_EQ(g.gm()["MainCamera"], json::array({0.0, 0.0})) << "the shake came to rest";
    EXPECT_EQ(g.count("shake", "action", "start"), 1);
    EXPECT_EQ(g.count("shake", "action", "end"), 1);
}

TEST(ScoringGame, AnArcadeGameWithAFreezeAndAFrenzyRunsItsTimerToZero) {
    Game g(5);
    g.choose(1);
    json s = g.play(120);
    const json& gm = s["controllers"]["GameManager"];
    ASSERT_TRUE(gm["GAMEOVER"].get<bool>());
    EXPECT_EQ(s["controllers"]["UIManager"]["Minutes"], "00:");
    EXPECT_EQ(s["controllers"]["UIManager"]["Seconds"], "00");
    EXPECT_GE(g.sounds("Bonus-Banana-Freeze"), 1);
    EXPECT_GE(g.sounds("Bonus-Banana-Frenzy"), 1);
    EXPECT_EQ(g.sounds("time-up"), 1);
    EXPECT_GE(gm["TTL_FRUITS_CUT"].get<int>(), 40);
    EXPECT_EQ(gm["MISSED_FRUITS"], 0);
    EXPECT_FALSE(gm["specialGameModeActive"].get<bool>());
    EXPECT_EQ(s["timeScale"], 1.0);
    EXPECT_GT(s["realTime"].get<double>(), 4 + 60 + 4) << "a freeze gives more real time";
    EXPECT_EQ(g.world().time.fixedDeltaTime, 0.02f);
}

TEST(ScoringGame, AZenGameThrowsNoBombs) {
    Game g(8);
    g.choose(2);
    json s = g.play(90);
    ASSERT_TRUE(s["controllers"]["GameManager"]["GAMEOVER"].get<bool>());
    EXPECT_GE(s["controllers"]["GameManager"]["TTL_FRUITS_CUT"].get<int>(), 30);
    EXPECT_EQ(s["controllers"]["BombSpawner"]["wavesStarted"], 0);
    EXPECT_EQ(g.sounds("Throw-bomb"), 0);
    EXPECT_EQ(g.sounds("Bonus-Banana-Freeze") + g.sounds("Bonus-Banana-Frenzy"), 0);
}

namespace {

/// Five fruits held still in a row at height y, the thrower off.
std::vector<GameObject*> fruitsInARow(Game& g, int n, float y) {
    GameManager* gm = GameManager::instance;
    gm->DeactivateFruitSpawner();
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i) {
        Fruit* f = gm->FS->getPooledFruit();
        f->transform().setPosition({-4.0f + 2.0f * float(i), y});
        f->body()->gravityScale = 0;
        out.push_back(&f->gameObject());
    }
    return out;
}

}  // namespace

TEST(ScoringGame, AFiveFruitSwipeIsWorthSeventeen) {
    Game g(3);
    g.choose(2);
    GameManager::instance->DeactivateFruitSpawner();
    g.seconds(6);  // let the fruits out fall away
    int before = g.gm()["TTL_FRUITS_CUT"].get<int>();
    fruitsInARow(g, 5, 1.0f);
    g.events.clear();
    g.send({{"cmd", "swipe"}, {"from", {-6, 1}}, {"to", {6, 1}}, {"frames", 12}});
    json gm = g.gm();
    EXPECT_EQ(gm["TTL_FRUITS_CUT"].get<int>() - before, 17);
    EXPECT_EQ(gm["SINGLE_SLASH_FRUIT_CUT"], 5);
    EXPECT_EQ(g.sounds("Combo") + g.sounds("combo-3"), 3);
}

TEST(ScoringGame, AFruitCutNearABombIsACriticalStrikeWorthTen) {
    Game g(4);
    g.choose(1);
    GameManager* gm = GameManager::instance;
    gm->DeactivateBombSpawner();
    GameObject* bomb = gm->BS->pool()[0];
    bomb->SetActive(true);
    bomb->GetComponent<Rigidbody2D>()->gravityScale = 0;
    bomb->transform().setPosition({1, 2.5f});
    std::vector<GameObject*> fruit = fruitsInARow(g, 1, 1.2f);
    fruit[0]->transform().setPosition({1, 1.2f});
    g.seconds(0.1);
    int before = g.gm()["TTL_FRUITS_CUT"].get<int>();
    g.events.clear();
    g.send({{"cmd", "swipe"}, {"from", {-2, 1.0}}, {"to", {4, 1.0}}, {"frames", 10}});
    json s = g.state();
    EXPECT_EQ(s["controllers"]["GameManager"]["TTL_FRUITS_CUT"].get<int>() - before, 10);
    EXPECT_EQ(s["controllers"]["GameManager"]["CRITICAL_FRUIT_SLICED_1GAME"], 1);
    EXPECT_EQ(g.sounds("Critical"), 1);
    EXPECT_EQ(g.count("log", "text", "CRITICAL STRIKE"), 1);
    EXPECT_EQ(GameManager::instance->UIM->lastScoreMessage(), "+10");
    for (auto& o : s["objects"])
        if (o["tag"] == "bomb") EXPECT_FALSE(o["exploded"].get<bool>()) << "the blade passed the bomb by";
}

TEST(ScoringGame, TwoBombsInOneStrokeEachExplodeAndEachCost) {
    Game g(6);
    g.choose(1);
    GameManager* gm = GameManager::instance;
    gm->DeactivateBombSpawner();
    gm->DeactivateFruitSpawner();
    gm->TTL_FRUITS_CUT = 50;
    for (int i = 0; i < 2; ++i) {
        GameObject* bomb = gm->BS->pool()[size_t(i)];
        bomb->SetActive(true);
        bomb->GetComponent<Rigidbody2D>()->gravityScale = 0;
        bomb->transform().setPosition({-1.5f + 3.0f * float(i), 2.0f});
    }
    g.seconds(0.1);
    g.events.clear();
    g.send({{"cmd", "swipe"}, {"from", {-4, 2}}, {"to", {4, 2}}, {"frames", 8}});
    json s = g.state();
    EXPECT_EQ(s["controllers"]["GameManager"]["TTL_FRUITS_CUT"], 30);
    int exploded = 0;
    for (auto& o : s["objects"]) exploded += o["tag"] == "bomb" && o["exploded"].get<bool>();
    EXPECT_EQ(exploded, 2);
    EXPECT_EQ(g.sounds("menu-bomb"), 2);
    g.seconds(1.5);
    EXPECT_EQ(g.count("shake", "action", "start"), 2);
    EXPECT_EQ(g.count("shake", "action", "end"), 2) << "the second shake replaced the first";
    EXPECT_EQ(g.gm()["MainCamera"], json::array({0.0, 0.0}));
    EXPECT_EQ(g.state()["controllers"]["BombSpawner"]["bombsOut"], 0);
}

TEST(ScoringGame, ABombCutInTheFrameOfTheThirdMissEndsTheGameOnce) {
    Game g(9);
    g.choose(0);
    GameManager* gm = GameManager::instance;
    gm->DeactivateFruitSpawner();
    g.seconds(6);  // every fruit out has fallen: two misses at most so far
    while (gm->MISSED_FRUITS < 2) gm->FruitMiss();
    GameObject* bomb = gm->BS->pool()[0];
    bomb->SetActive(true);
    bomb->GetComponent<Rigidbody2D>()->gravityScale = 0;
    bomb->transform().setPosition({0, 0});
    // The blade is pressed and moving to the left of the bomb...
    auto touch = [&](const char* phase, float x) {
        g.send({{"cmd", "touch"}, {"phase", phase}, {"x", x}, {"y", 0}});
        g.send({{"cmd", "step"}, {"frames", 1}});
    };
    touch("began", -3);
    touch("moved", -2.9f);
    // ...jumps across it, so the next physics step sweeps it through the bomb; in that same step an
    // uncut fruit just above the fall-out line drops below it.
    touch("moved", 3);
    Fruit* f = gm->FS->getPooledFruit();
    f->transform().setPosition({-6, gm->ScreenBounds.y - 10 + 0.001f});
    f->body()->gravityScale = 0;
    f->body()->velocity = {0, -2};
    g.events.clear();
    touch("moved", 3.05f);
    // Both in this one frame: the cut bomb (physics step) ends the game, then the fall (frame step).
    EXPECT_TRUE(bomb->GetComponent<Bomb>()->exploded());
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_TRUE(gm->GAMEOVER);
    for (int i = 1; i < 4; ++i) touch("moved", 3.05f + 0.05f * float(i));
    touch("ended", 3.3f);
    g.seconds(2.5);
    json s = g.state();
    EXPECT_TRUE(s["controllers"]["GameManager"]["GAMEOVER"].get<bool>());
    EXPECT_EQ(g.sounds("time-up"), 1);
    EXPECT_EQ(g.sounds("Bomb-explode"), 1);
    EXPECT_EQ(g.count("log", "text", "GAME OVER AMIGO"), 1);
    EXPECT_EQ(s["controllers"]["GameManager"]["MISSED_FRUITS"], 2) << "a fall after the end counts nothing";
    EXPECT_TRUE(gm->UIM->GameOverUI->activeSelf());
}

TEST(ScoringGame, TheSameSeedPlaysTheSameArcadeGame) {
    auto play = [](uint64_t seed) {
        Game g(seed);
        g.choose(1);
        json s = g.play(120);
        return std::make_pair(s, g.events);
    };
    auto [a, aEvents] = play(5);
    auto [b, bEvents] = play(5);
    EXPECT_EQ(a["controllers"], b["controllers"]);
    EXPECT_EQ(a["objects"], b["objects"]);
    EXPECT_EQ(aEvents, bEvents);
    EXPECT_NE(a["controllers"]["GameManager"], play(6).first["controllers"]["GameManager"]);
}
