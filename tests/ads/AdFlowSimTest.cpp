// The ad flows of a lost game through the simulator, with simulated networks: a rewarded ad
// watched to the end continues the game, one closed early ends it, and playing again shows the
// interstitial loaded during the game.
#include <gtest/gtest.h>

#include "../progress/OnlineSim.hpp"
#include "ads/AdManager.hpp"
#include "ads/AdOverlay.hpp"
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
    const ObjectId before = GameManager::instance->objectId();
    GameManager::instance->PlayAgain();
    s.collect();
    EXPECT_EQ(s.state()["ad"], "interstitial");
    EXPECT_TRUE(s.logged("INER AD DISPLAYED"));
    EXPECT_FALSE(AdManager::instance->INTER_AD_LOADED);
    s.seconds(1);
    EXPECT_EQ(GameManager::instance->objectId(), before) << "the new game's scene waits for the advertisement";
    s.ad("closed");
    s.seconds(0.1f);
    EXPECT_NE(GameManager::instance->objectId(), before) << "and is built once it closed, with nothing over it";
    EXPECT_EQ(s.state()["ad"], nullptr);
    EXPECT_TRUE(AdManager::instance->INTER_AD_CLOSED);
    EXPECT_EQ(adActions(s, "interstitial"), (Lines{"show", "closed"}));
}

TEST(AdFlow, OfflineAnOfferedContinuePlaysTheHouseAdWhoseEndDecidesTheContinue) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched to the end" : "skipped");
        TempDir dir;
        OnlineSim s(dir, "");  // offline: no network has an advertisement
        loseAClassicGameWithAContinueOffered(s);
        s.seconds(2.1f);
        UIManager& ui = *GameManager::instance->UIM;
        ASSERT_TRUE(ui.ContinueGameUI->activeSelf()) << "the reward flag starts set";

        s.events.clear();
        s.send({{"cmd", "press"}, {"path", "Canvas/ContinueGameUI/ContinuePanel/ContinueButton"}});
        s.seconds(0.1f);
        json st = s.state();
        EXPECT_EQ(st["ad"], "rewarded");
        EXPECT_TRUE(s.logged("Showing the house ad"));
        EXPECT_FALSE(s.logged("The reward ad failed to load"));
        EXPECT_EQ(st["ui"]["AdManager/AdOverlay/Card/HouseItem/Name"]["text"], "Ember") << "a blade of the shop";
        EXPECT_EQ(adActions(s, "rewarded"), (Lines{"show"}));

        // The card's own close button: after its countdown the reward, before it none.
        s.seconds(watch ? AdOverlay::kRewardedSeconds : 1.0f);
        s.send({{"cmd", "press"}, {"path", "AdManager/AdOverlay/Card/CloseButton"}});
        s.seconds(0.1f);
        EXPECT_EQ(s.state()["ad"], nullptr);
        EXPECT_EQ(adActions(s, "rewarded"), (Lines{"show", watch ? "watched" : "closed"}));
        EXPECT_FALSE(AdManager::instance->REWARD_AD_LOADED);
        json gm = s.controller("GameManager");
        EXPECT_EQ(gm["GAMEOVER"].get<bool>(), !watch);
        EXPECT_EQ(s.logged("You continued your game"), watch);
        EXPECT_EQ(s.logged("bhak choo"), !watch);
        if (watch) EXPECT_EQ(gm["TTL_FRUITS_CUT"], 21) << "a continued game keeps its score";
        s.seconds(1);
        EXPECT_EQ(ui.GameOverUI->activeSelf(), !watch);
    }
}

TEST(AdFlow, WhileTheInterstitialIsOnScreenTheNewGameWaitsAndItsLeadInStartsWhenItCloses) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "classic" : "arcade");
        TempDir dir;
        OnlineSim s(dir, R"({"secondAds": {"load": {"result": "ok"}}})");
        AdManager::instance->REWARD_AD_LOADED = false;  // no continue offer
        s.seconds(1);
        GameManager& gm = *GameManager::instance;
        gm.GameModeFruitSliced(mode);
        s.seconds(3);
        ASSERT_TRUE(AdManager::instance->INTER_AD_LOADED) << "requested at the lead-in";
        if (mode == 0)
            gm.GameOver();  // as a cut bomb ends it
        else
            ASSERT_TRUE(s.runUntil([] { return GameManager::instance->GAMEOVER; }, 70)) << "the timer runs out";
        s.seconds(2.1f);
        if (GameManager::instance->UIM->ContinueGameUI->activeSelf()) {  // a rewarded ad loaded meanwhile
            s.send({{"cmd", "press"}, {"path", "Canvas/ContinueGameUI/ContinuePanel/NoThanksButton"}});
            s.seconds(0.6f);
        }
        s.send({{"cmd", "press"}, {"path", "Canvas/GameOverUI/GameOverPanel/PlayAgainButton"}});
        ASSERT_EQ(s.state()["ad"], "interstitial");

        // Long enough for a lead-in, throws, three misses or a timer's seconds: none of it happens.
        s.seconds(8);
        json st = s.state();
        EXPECT_TRUE(st["controllers"]["GameManager"]["GAMEOVER"].get<bool>());
        EXPECT_FALSE(st["controllers"]["FruitSpawner"]["canSpawn"].get<bool>());
        EXPECT_FALSE(st["controllers"]["GameManager"]["GameModeTimerEnabled"].get<bool>());
        EXPECT_FALSE(st["ui"].contains("Canvas/GameModeTitle/start"));
        EXPECT_FALSE(st["ui"].contains("Canvas/SafeArea/GeneralGameModeUI"));
        for (auto& o : st["objects"]) EXPECT_NE(o.value("role", ""), "ordinary") << "nothing thrown behind the ad";

        s.ad("closed");
        s.seconds(0.2f);
        st = s.state();
        EXPECT_FALSE(st["controllers"]["GameManager"]["GAMEOVER"].get<bool>()) << "the new game is set up";
        EXPECT_TRUE(st["ui"].contains("Canvas/GameModeTitle/start")) << "its lead-in starts now";
        EXPECT_FALSE(st["controllers"]["FruitSpawner"]["canSpawn"].get<bool>()) << "still in the lead-in";
        s.seconds(1.5f);
        st = s.state();
        EXPECT_TRUE(st["controllers"]["FruitSpawner"]["canSpawn"].get<bool>());
        EXPECT_EQ(st["controllers"]["GameManager"]["GameModeTimerEnabled"].get<bool>(), mode == 1);
        if (mode == 1) EXPECT_GT(st["controllers"]["GameManager"]["currentGameModeTime"].get<double>(), 59.0);
    }
}
