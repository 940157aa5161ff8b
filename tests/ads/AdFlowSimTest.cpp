// The ad flows of a lost game through the simulator, with simulated networks: a rewarded ad
// watched to the end continues the game, one closed early ends it, and playing again shows the
// interstitial loaded during the game.
#include <gtest/gtest.h>

#include "../progress/OnlineSim.hpp"
#include "ads/AdManager.hpp"
#include "game/GameManager.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::OnlineSim;
using zest::testing::TempDir;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

/// Starts a classic game, scores 21 (which asks for a rewarded ad) and lets three fruits fall.
void loseAClassicGameWithAContinueOffered(OnlineSim& s) {
    s.seconds(1);
    GameManager& gm = *GameManager::instance;
    gm.GameModeFruitSliced(0);
    s.seconds(2);
    for (int i = 0; i < 21; ++i) gm.UpdateFruitCutCount(1, {0, 0}, false);
    ASSERT_TRUE(s.runUntil([] { return GameManager::instance->GAMEOVER; }, 60));
}

Lines adActions(const OnlineSim& s, const char* kind) {
    Lines out;
    for (auto& e : s.ofType("ad"))
        if (e["kind"] == kind) out.push_back(e["action"]);
    return out;
}

}  // namespace

TEST(AdFlow, ARewardedAdWatchedToTheEndContinuesTheGameAndOneClosedEarlyEndsIt) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        TempDir dir;
        OnlineSim s(dir, R"({"secondAds": {"load": {"result": "ok", "frames": 3}}})");
        // The reward flag of an ad manager whose rewarded ad was used in an earlier game.
        AdManager::instance->REWARD_AD_LOADED = false;
        loseAClassicGameWithAContinueOffered(s);
        ASSERT_TRUE(AdManager::instance->REWARD_AD_LOADED);
        EXPECT_EQ(adActions(s, "rewarded"), (Lines{"load", "loaded"}));
        s.seconds(2.1f);
        UIManager& ui = *GameManager::instance->UIM;
        ASSERT_TRUE(ui.ContinueGameUI->activeSelf()) << "the continue offer";

        s.events.clear();
        GameManager::instance->ContinueGame();
        s.seconds(0.1f);
        EXPECT_EQ(s.state()["ad"], "rewarded");
        EXPECT_TRUE(ui.GameOverUI->activeSelf()) << "the ad took the focus, the game-over screen is up behind it";
        s.ad(watch ? "watched" : "closed");
        s.seconds(1);
        EXPECT_EQ(s.state()["ad"], nullptr);
        EXPECT_FALSE(AdManager::instance->REWARD_AD_LOADED);
        json gm = s.controller("GameManager");
        if (watch) {
            // The game-over screen came up when the ad took the focus: a new best is saved and the
            // score posted (signed in by default) before the reward arrives.
            EXPECT_EQ(s.analytics(), (Lines{"ContinueGame", "LocalDataSave", "LocalDataLoad", "PostedScoreLeaderBoard",
                                             "AdRewardGranted", "PlayAgain"}));
            EXPECT_TRUE(s.logged("The reward has been given successfully"));
            EXPECT_FALSE(gm["GAMEOVER"].get<bool>());
            EXPECT_EQ(gm["TTL_FRUITS_CUT"], 21) << "a continued game keeps its score";
            EXPECT_FALSE(ui.GameOverUI->activeSelf());
            Lines inter = adActions(s, "interstitial");
            EXPECT_EQ(std::count(inter.begin(), inter.end(), "show"), 0) << "a continued game shows no interstitial";
            // The continued game's own end is posted too.
            s.events.clear();
            GameManager::instance->GameOver();
            s.seconds(2.5f);
            EXPECT_TRUE(ui.GameOverUI->activeSelf());
            EXPECT_EQ(s.count("analytics", "name", "PostedScoreLeaderBoard"), 1);
        } else {
            // The screen shows again after the decline: the new best is saved again, the score was
            // already posted.
            EXPECT_EQ(s.analytics(), (Lines{"ContinueGame", "LocalDataSave", "LocalDataLoad", "PostedScoreLeaderBoard",
                                             "AdRewardClose", "LocalDataSave", "LocalDataLoad"}));
            EXPECT_TRUE(s.logged("bhak choo"));
            EXPECT_TRUE(gm["GAMEOVER"].get<bool>());
            EXPECT_FALSE(gm["canContinueGame"].get<bool>());
            EXPECT_TRUE(ui.GameOverUI->activeSelf());
        }
    }
}

TEST(AdFlow, PlayingAgainShowsTheInterstitialLoadedDuringTheGame) {
    TempDir dir;
    OnlineSim s(dir, R"({"secondAds": {"load": {"result": "ok"}}})");
    AdManager::instance->REWARD_AD_LOADED = false;
    loseAClassicGameWithAContinueOffered(s);
    EXPECT_EQ(adActions(s, "interstitial"), (Lines{"load", "loaded"})) << "requested at the game's lead-in";
    ASSERT_TRUE(AdManager::instance->INTER_AD_LOADED);
    // No continue this time: the offer runs out and the game-over screen follows.
    s.seconds(8);
    UIManager& ui = *GameManager::instance->UIM;
    ASSERT_TRUE(ui.GameOverUI->activeSelf());

    s.events.clear();
    GameManager::instance->PlayAgain();
    s.collect();
    EXPECT_EQ(s.state()["ad"], "interstitial");
    EXPECT_TRUE(s.logged("INER AD DISPLAYED"));
    EXPECT_FALSE(AdManager::instance->INTER_AD_LOADED);
    s.ad("closed");
    s.seconds(0.1f);
    EXPECT_EQ(s.state()["ad"], nullptr);
    EXPECT_TRUE(AdManager::instance->INTER_AD_CLOSED);
    EXPECT_EQ(adActions(s, "interstitial"), (Lines{"show", "closed"}));
}
