// The daily challenge played whole: the same throws for everyone on a day, the ghost of the day's
// best beside the player, the day's turn at midnight by the fixed clock.
#include "game/DailyChallenge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"
#include "GameWorld.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameModemanager.hpp"
#include "game/GameRecorder.hpp"
#include "engine/ui/UISystem.hpp"
#include "progress/DailyChallengeDay.hpp"
#include "game/PlayConsoleManager.hpp"
#include "engine/ui/RectTransform.hpp"
#include "ui/UIManager.hpp"
#include "sim/SimOptions.hpp"

using nlohmann::json;
using zest::DailyChallenge;
using zest::DailyChallengeDay;
using zest::SimOptions;
using zest::Simulator;
using zest::testing::ok;
using zest::testing::TempDir;

namespace {

constexpr const char* kDailyEntry = R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/DailyButton"})";

std::unique_ptr<Simulator> makeSim(SimOptions o) {
    std::string error;
    auto sim = Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

json state(Simulator& sim) { return ok(sim, R"({"cmd":"state"})"); }

bool gameOver(const json& s) { return s["controllers"]["GameManager"]["GAMEOVER"].get<bool>(); }

/// A player of what it sees: cuts the lowest falling fruit that has no bomb near it, else waits.
/// Two sessions showing the same play field make the same moves.
void cutOrWait(Simulator& sim, const json& s) {
    const json* target = nullptr;
    for (const json& o : s["objects"]) {
        if (o["tag"] != "fruit" || o["role"] != "ordinary" || o["sliced"].get<bool>()) continue;
        if (o["y"].get<double>() < -3.5 || o["vy"].get<double>() >= 0) continue;
        bool clear = true;
        for (const json& b : s["objects"])
            if (b["tag"] == "bomb" && std::hypot(b["x"].get<double>() - o["x"].get<double>(),
                                                 b["y"].get<double>() - o["y"].get<double>()) < 2.0)
                clear = false;
        if (clear && (!target || o["y"].get<double>() < (*target)["y"].get<double>())) target = &o;
    }
    if (target)
        ok(sim, R"({"cmd":"slice","frames":6,"span":1.2,"name":")" + (*target)["name"].get<std::string>() + "\"}");
    else
        ok(sim, R"({"cmd":"step","frames":3})");
}

/// The first `n` throws of a daily game started after `before`, played by `cutOrWait`.
json firstThrows(SimOptions o, const std::function<void(Simulator&)>& before, size_t n) {
    auto sim = makeSim(std::move(o));
    if (!sim) return json();
    before(*sim);
    ok(*sim, kDailyEntry);
    json s = state(*sim);
    EXPECT_TRUE(s["daily"]["playing"].get<bool>());
    for (int i = 0; i < 4000 && s["daily"]["throws"].size() < n && !gameOver(s); ++i) {
        cutOrWait(*sim, s);
        s = state(*sim);
    }
    EXPECT_GE(s["daily"]["throws"].size(), n) << "the game ended before " << n << " throws";
    json t = s["daily"]["throws"];
    if (t.size() > n) t.erase(t.begin() + long(n), t.end());
    return t;
}

SimOptions at(const char* clock, uint64_t seed = 1) {
    SimOptions o;
    o.clock = clock;
    o.seed = seed;
    return o;
}

}  // namespace

TEST(DailyChallenge, TheSameDayThrowsTheSameWhateverCameBefore) {
    // One player fresh at a day's first minutes, another at its last, on a store with a record of
    // its own, another seed, and a while on the start screen and in the settings first.
    json a = firstThrows(at("2026-12-25T00:00:05Z"), [](Simulator& s) { ok(s, R"({"cmd":"step","seconds":1})"); }, 50);
    TempDir dir;
    dir.write("store.json", R"({"saveData":"{\"coins\":5000,\"bestClassicScore\":40,\"unlockedBladeIndexes\":[0,1],\"selectedBladeIndex\":1}"})");
    SimOptions other = at("2026-12-25T23:59:00Z", 77);
    other.storePath = dir.file("store.json");
    json b = firstThrows(other, [](Simulator& s) {
        ok(s, R"({"cmd":"step","seconds":4})");
        ok(s, R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/SettingsButton"})");
        ok(s, R"({"cmd":"press","path":"Canvas/SettingsUI/SettingsPanel/CloseButton"})");
        ok(s, R"({"cmd":"step","seconds":1})");
    }, 50);
    ASSERT_EQ(a.size(), 50u);
    ASSERT_EQ(b.size(), 50u);
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(a[i]["kind"], b[i]["kind"]) << i;
        EXPECT_EQ(a[i]["x"], b[i]["x"]) << i;
        EXPECT_EQ(a[i]["vx"], b[i]["vx"]) << i;
        EXPECT_EQ(a[i]["vy"], b[i]["vy"]) << i;
        EXPECT_EQ(a[i]["frame"], b[i]["frame"]) << i;
    }
    int bombs = 0;
    for (const json& t : a) bombs += t["kind"] == "bomb";
    EXPECT_GT(bombs, 0) << "the bombs are among the throws compared";

    // The next day is another game.
    json c = firstThrows(at("2026-12-26T09:00:00Z"), [](Simulator& s) { ok(s, R"({"cmd":"step","seconds":1})"); }, 10);
    int same = 0;
    for (size_t i = 0; i < c.size(); ++i) same += c[i]["x"] == a[i]["x"] && c[i]["kind"] == a[i]["kind"];
    EXPECT_LT(same, 3);
}

TEST(DailyChallenge, TheGhostFollowsTheBestGamesStrokesFrameByFrameAndNeverCuts) {
    auto sim = makeSim(at("2026-12-25T12:00:00Z"));
    ASSERT_TRUE(sim);
    ok(*sim, R"({"cmd":"step","seconds":1})");
    ok(*sim, kDailyEntry);
    json s = state(*sim);
    EXPECT_FALSE(s["daily"]["ghost"].get<bool>()) << "no ghost before the day's first game";

    // The first game: strokes through the first fruits, then the misses end it. Every frame of play
    // is looked at: the blade as the game kept it.
    std::map<int64_t, json> blade;  // frame of play -> [x, y] or null
    int strokes = 0;
    auto keep = [&](const json& st) {
        const json& d = st["daily"];
        blade[d["frame"].get<int64_t>() - 1] = d["bladeDown"].get<bool>() ? d["blade"] : json();
    };
    for (int i = 0; i < 20000 && !gameOver(s); ++i) {
        const json* target = nullptr;
        for (const json& o : s["objects"])
            if (strokes < 8 && o["tag"] == "fruit" && o["role"] == "ordinary" && !o["sliced"].get<bool>() &&
                o["y"].get<double>() > -3 && o["vy"].get<double>() < 1)
                target = &o;
        // Strokes through the air as well, from the lead-in on, so the ghost has many to follow.
        const int64_t playFrame = s["daily"]["frame"].get<int64_t>();
        const bool airStroke = !target && playFrame < 700 && playFrame % 40 == 39;
        if (target || airStroke) {
            double x = target ? (*target)["x"].get<double>() : -2.0, y = target ? (*target)["y"].get<double>() : 2.5;
            strokes += target != nullptr;
            for (int k = 0; k <= 7; ++k) {
                const char* phase = k == 0 ? "began" : k == 7 ? "ended" : "moved";
                ok(*sim, R"({"cmd":"touch","phase":")" + std::string(phase) + R"(","x":)" + std::to_string(x - 1.2 + 0.34 * k) +
                             R"(,"y":)" + std::to_string(y - 0.3 + 0.05 * k) + "}");
                ok(*sim, R"({"cmd":"step","frames":1})");
                s = state(*sim);
                keep(s);
            }
            continue;
        }
        ok(*sim, R"({"cmd":"step","frames":1})");
        s = state(*sim);
        keep(s);
    }
    ASSERT_TRUE(gameOver(s));
    const int firstScore = s["controllers"]["GameManager"]["TTL_FRUITS_CUT"].get<int>();
    ASSERT_GT(firstScore, 0) << "the strokes cut something";
    ok(*sim, R"({"cmd":"step","seconds":3})");
    s = state(*sim);
    if (s["ui"].contains("Canvas/ContinueGameUI/ContinuePanel")) {  // a continue is offered: no thanks
        ok(*sim, R"({"cmd":"press","path":"Canvas/ContinueGameUI/ContinuePanel/NoThanksButton"})");
        ok(*sim, R"({"cmd":"step","seconds":2})");
        s = state(*sim);
    }
    // The game-over screen: the day's best is kept, in the record and as the ghost.
    EXPECT_EQ(s["daily"]["best"], firstScore);
    EXPECT_EQ(s["user"]["dailyDay"], "2026-12-25");
    EXPECT_EQ(s["user"]["dailyBest"], firstScore);
    EXPECT_TRUE(s["store"].contains("dailyGhost"));

    // Again, without a touch: the ghost plays the first game's strokes beside this one.
    ok(*sim, R"({"cmd":"press","path":"Canvas/GameOverUI/GameOverPanel/PlayAgainButton"})");
    // The game starts in the scene built again at the end of the next frame, in the one after.
    for (int i = 0; i < 2; ++i) ok(*sim, R"({"cmd":"step","frames":1})");
    s = state(*sim);
    ASSERT_TRUE(s["daily"]["ghost"].get<bool>());
    EXPECT_EQ(s["daily"]["ghostSource"], "own");
    EXPECT_EQ(s["daily"]["ghostFinalScore"], firstScore);
    int compared = 0, down = 0, trailShown = 0, hudShown = 0;
    int ghostScore = 0;
    for (int i = 0; i < 20000 && !gameOver(s); ++i) {
        ok(*sim, R"({"cmd":"step","frames":1})");
        s = state(*sim);
        const json& d = s["daily"];
        const int64_t f = d["frame"].get<int64_t>() - 1;
        if (f < 0 || !blade.count(f) || gameOver(s)) continue;
        ++compared;
        const json& want = blade[f];
        ASSERT_EQ(d["ghostDown"].get<bool>(), !want.is_null()) << "frame " << f;
        if (!want.is_null()) {
            ++down;
            EXPECT_NEAR(d["ghostBlade"][0].get<double>(), want[0].get<double>(), 0.0051) << "frame " << f;
            EXPECT_NEAR(d["ghostBlade"][1].get<double>(), want[1].get<double>(), 0.0051) << "frame " << f;
            for (const json& e : s["effects"])
                if (e["kind"] == "trail" && e["path"] == "DailyGhost") {
                    ++trailShown;
                    EXPECT_NEAR(e["x"].get<double>(), want[0].get<double>(), 0.0051) << "frame " << f;
                }
        }
        ghostScore = d["ghostScore"].get<int>();
        const char* hud = "Canvas/SafeArea/GeneralGameModeUI/GhostScore/ghostScore";  // listed once the HUD is in
        if (s["ui"].contains(hud)) {
            ++hudShown;
            EXPECT_EQ(s["ui"][hud]["text"], std::to_string(ghostScore)) << "frame " << f;
        }
        ASSERT_EQ(s["controllers"]["GameManager"]["TTL_FRUITS_CUT"], 0) << "the ghost cut something at frame " << f;
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(down, 20) << "strokes were compared";
    EXPECT_EQ(trailShown, down) << "the faint trail is drawn wherever the ghost's finger is down";
    EXPECT_GT(ghostScore, 0) << "the ghost's score ran";
    EXPECT_GT(hudShown, compared / 2) << "in the HUD";
}

TEST(DailyChallenge, TheEntryTurnsToTheNewDayAtMidnightAndAGameKeepsItsDay) {
    using namespace zest;
    using namespace zest::testing;
    GameWorld g(false);
    const int64_t lateOn25th = (DailyChallengeDay::nextStartMicros("2026-12-25").value()) - 2 * 1000000;
    g.clock.set(lateOn25th);
    g.store.set("saveData", R"({"dailyDay":"2026-12-25","dailyBest":17})");
    g.start();
    g.seconds(1);
    DailyChallenge* daily = DailyChallenge::instance;
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->EntryDate->text, "2026-12-25");
    EXPECT_EQ(daily->EntryBest->text, "Best 17");

    g.clock.set(lateOn25th + 2 * 1000000);  // 00:00:00 of the 26th
    g.step();
    EXPECT_EQ(daily->EntryDate->text, "2026-12-26");
    EXPECT_EQ(daily->EntryBest->text, "Best 0");

    // A game begun just before midnight stays on its day and seed after it.
    g.clock.set(lateOn25th);
    g.step();
    GameObject* entry = g.world.findPath("Canvas/GameStartUI/StartMenuOptions/DailyButton");
    ASSERT_TRUE(entry);
    ASSERT_TRUE(g.world.ui().press(*entry));
    ASSERT_TRUE(daily->playing());
    EXPECT_EQ(daily->day(), "2026-12-25");
    EXPECT_EQ(daily->seed(), DailyChallengeDay::seed("2026-12-25").value());
    g.clock.set(lateOn25th + 10 * 1000000);
    g.seconds(3);
    EXPECT_EQ(daily->day(), "2026-12-25");
    EXPECT_EQ(GameManager::instance->GMM->currentModeIndex(), GameMode::Classic);
}

TEST(DailyChallenge, AGhostFromTheGamesRecordingIsTheGhostThePlayerLeft) {
    // The game server's ghost is made from the recording of the day's best game: it must follow
    // the blade exactly as the game's own capture of that game does, with the same score timeline.
    using namespace zest;
    using namespace zest::testing;
    GameWorld g(false);
    g.clock.set(DailyChallengeDay::nextStartMicros("2026-12-24").value() + 3600LL * 1000000);
    GameRecorder recorder;
    recorder.attach(g.world);
    g.start();
    g.seconds(1);
    GameObject* entry = g.world.findPath("Canvas/GameStartUI/StartMenuOptions/DailyButton");
    ASSERT_TRUE(entry && g.world.ui().press(*entry));
    DailyChallenge* daily = DailyChallenge::instance;
    GameManager* gm = GameManager::instance;
    // Strokes across the field at the height the fruits rise to, until the misses end the game.
    int frame = 0;
    for (int stroke = 0; stroke < 400 && !gm->GAMEOVER; ++stroke) {
        const float y = 400.0f + 37.0f * float(stroke % 7);
        for (int k = 0; k <= 9 && !gm->GAMEOVER; ++k) {
            const TouchPhase phase = k == 0 ? TouchPhase::Began : k == 9 ? TouchPhase::Ended : TouchPhase::Moved;
            g.world.input.queueTouch(0, phase, Vec2{300.0f + 150.0f * float(k), y + 9.0f * float(k)});
            g.step();
            ++frame;
        }
        g.step(7);  // the finger up for a while
    }
    ASSERT_TRUE(gm->GAMEOVER);
    for (int i = 0; i < 60 * 12 && recorder.lastRecording().empty(); ++i) g.step();  // past a continue offer
    ASSERT_FALSE(recorder.lastRecording().empty()) << "the game over was reported with its recording";

    Recording rec;
    std::string why;
    ASSERT_TRUE(Recording::fromJson(recorder.lastRecording(), rec, why)) << why;
    EXPECT_EQ(rec.daily, "2026-12-25");
    EXPECT_EQ(rec.mode, "classic");
    std::optional<DailyGhost> ghost = DailyGhost::fromRecording(rec, why);
    ASSERT_TRUE(ghost) << why;
    const DailyGhost& own = daily->capture();
    EXPECT_EQ(ghost->day, own.day);
    EXPECT_EQ(ghost->score, gm->TTL_FRUITS_CUT);
    ASSERT_GT(ghost->score, 0) << "the strokes cut something";
    ASSERT_LE(ghost->frames, own.frames);
    int down = 0;
    for (int32_t f = 0; f < ghost->frames; ++f) {
        std::optional<Vec2> a = ghost->pointAt(f), b = own.pointAt(f);
        ASSERT_EQ(a.has_value(), b.has_value()) << "frame " << f;
        if (a) {
            ++down;
            EXPECT_NEAR(a->x, b->x, 0.0051f) << "frame " << f;
            EXPECT_NEAR(a->y, b->y, 0.0051f) << "frame " << f;
        }
        EXPECT_EQ(ghost->scoreAt(f), own.scoreAt(f)) << "frame " << f;
    }
    EXPECT_GT(down, 100);

    // A recording of another mode's game is no daily ghost.
    rec.daily.clear();
    EXPECT_FALSE(DailyGhost::fromRecording(rec, why));
    EXPECT_NE(why.find("no daily challenge"), std::string::npos) << why;
}

TEST(DailyChallenge, AContinuedGameGoesOnAndPlayAgainStartsTheDayAfresh) {
    using namespace zest;
    using namespace zest::testing;
    GameWorld g;
    g.seconds(1);
    GameObject* entry = g.world.findPath("Canvas/GameStartUI/StartMenuOptions/DailyButton");
    ASSERT_TRUE(entry && g.world.ui().press(*entry));
    DailyChallenge* daily = DailyChallenge::instance;
    GameManager* gm = GameManager::instance;
    for (int i = 0; i < 60 * 60 && !gm->GAMEOVER; ++i) g.step();  // nothing cut: the misses end it
    ASSERT_TRUE(gm->GAMEOVER);
    g.seconds(1);
    const int32_t framesBefore = daily->capture().frames;
    gm->CONTINUED_GAME = true;  // as the rewarded advertisement's reward does
    gm->PlayAgain();
    g.step();
    EXPECT_TRUE(daily->playing());
    EXPECT_GT(daily->capture().frames, framesBefore) << "a continued daily game is the same game";
    EXPECT_FALSE(gm->GAMEOVER);
    for (int i = 0; i < 60 * 60 && !gm->GAMEOVER; ++i) g.step();
    g.seconds(1);
    gm->PlayAgain();
    g.step(2);  // in the scene built again for it
    daily = DailyChallenge::instance;
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(daily->playing());
    EXPECT_LT(daily->capture().frames, 5) << "play again starts the day's game afresh";
    EXPECT_EQ(daily->throws().size(), 0u);
}

TEST(DailyChallenge, TheHudRacesTheDaysBestAndOfflineTheGameOverSaysThereIsNoRankOfTheDay) {
    using namespace zest;
    using namespace zest::testing;
    GameWorld g(false);
    g.clock.set(*DailyChallengeDay::nextStartMicros("2026-12-24") + int64_t(12) * 3600 * 1000000);
    g.store.set("saveData", R"({"bestClassicScore":500,"dailyDay":"2026-12-25","dailyBest":17})");
    g.start();
    g.seconds(1);
    GameManager* gm = GameManager::instance;
    GameObject* entry = g.world.findPath("Canvas/GameStartUI/StartMenuOptions/DailyButton");
    ASSERT_TRUE(entry && g.world.ui().press(*entry));
    g.seconds(2);
    ASSERT_TRUE(gm->UIM && gm->UIM->bestGameScore);
    EXPECT_EQ(gm->UIM->bestGameScore->text, "17") << "the best of the day, not the classic best";
    for (int i = 0; i < 60 * 60 && !gm->GAMEOVER; ++i) g.step();  // nothing cut: the misses end it
    ASSERT_TRUE(gm->GAMEOVER);
    g.seconds(3);
    if (GameObject* no = g.world.findPath("Canvas/ContinueGameUI/ContinuePanel/NoThanksButton"); no && no->activeInHierarchy()) {
        g.world.ui().press(*no);
        g.seconds(2);
    }
    std::vector<std::string> rows;
    for (GameObject* row : gm->UIM->GameOverDetailsParent->gameObject().children())
        if (row->activeSelf()) rows.push_back(row->name());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "No rank of the day offline"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Rank of the day"), rows.end());

    // A classic game afterwards races the classic best again.
    gm->ExitGameToHome();  // the scene is built afresh
    g.seconds(2);
    gm = GameManager::instance;
    ASSERT_TRUE(gm && gm->UIM && gm->UIM->bestGameScore);
    gm->GameModeFruitSliced(GameMode::Classic);
    g.seconds(2);
    EXPECT_EQ(gm->UIM->bestGameScore->text, "500");
}
