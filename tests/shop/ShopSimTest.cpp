// The shops from outside: the simulator library for a blade chosen in the middle of a press, and the
// real zest-sim binary for purchases that must survive a restart with the same store file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "platform/KeyValueStore.hpp"
#include "play/BladeManager.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using namespace zest;
using nlohmann::json;
using zest::testing::ok;
using zest::testing::TempDir;

namespace {

// Drives the shops with the simulator's JSON commands in two ways. The first test holds a
// `Simulator` in this process, so between commands it can look straight at the game's objects. The
// second hands a whole script to the zest-sim program and judges only its replies; its two runs
// share nothing but the store file. A list's first entry has the bare path, and later ones add an
// index such as "[1]".
const std::string kBladeList = "Canvas/ShopUI/shopSpaces/BladeShop/Viewport/bladeListContainer/BladeItem(Clone)";
const std::string kBgList =
    "Canvas/ShopUI/shopSpaces/BackgroundShop/Viewport/backgroundListContainer/BackgroundItem(Clone)";

// Only builds the command. The tests step a frame after each touch before they look at the trail.
std::string touch(const char* phase, float x, float y) {
    return json{{"cmd", "touch"}, {"phase", phase}, {"x", x}, {"y", y}}.dump();
}

// Gives a word instead of a null pointer, so that "no trail" can be compared and printed like a
// name.
std::string trailName() {
    GameObject* t = GameManager::instance->BM->trail();
    return t ? t->name() : std::string("none");
}

// The whole script is handed over before any reply is read, so a command cannot depend on an
// earlier answer. Replies are matched to commands by position.
std::vector<json> runSim(const std::string& args, const std::vector<std::string>& commands, const TempDir& dir,
                         int& exitCode) {
    std::string input;
    for (auto& c : commands) input += c + "\n";
    zest::testing::SimProcess run = zest::testing::runSimBinary(args, input, dir);
    exitCode = run.exitCode;
    return run.replies();
}

std::string press(const std::string& path) { return json{{"cmd", "press"}, {"path", path}}.dump(); }

}  // namespace

TEST(ShopSim, ABladeChosenDuringAPressShowsFromTheNextPress) {
    SimOptions o;
    // A fixed time keeps the run independent of the day it is made on.
    o.clock = "2024-01-01T00:00:00Z";
    std::string error;
    auto sim = Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;
    // The record goes into the store before the first step, so the frames start with blade 3
    // already owned. It is JSON kept as a string under one key.
    sim->store().set("saveData", R"({"coins":400,"unlockedBladeIndexes":[0,3],"unlockedBgIndexes":[0]})");
    ok(*sim, R"({"cmd":"step","frames":30})");

    ok(*sim, touch("began", -6, 3));
    ok(*sim, R"({"cmd":"step","frames":1})");
    // The trail's name is that of `bladeFXPref`, here "Silver(Clone)", with one more "(Clone)"
    // added.
    EXPECT_EQ(trailName(), "Silver(Clone)(Clone)");
    ok(*sim, press(kBladeList + "[3]"));  // owned: selected at once
    // The choice itself changes at once, in the middle of the touch; only the trail already drawn
    // keeps the old blade.
    EXPECT_EQ(GameManager::instance->BM->bladeFXPref->name(), "Venom(Clone)");
    ok(*sim, touch("moved", -5, 3.5f));
    ok(*sim, R"({"cmd":"step","frames":1})");
    EXPECT_EQ(trailName(), "Silver(Clone)(Clone)") << "the trail of the press under way stays";
    ok(*sim, touch("ended", -5, 3.5f));
    ok(*sim, R"({"cmd":"step","frames":1})");
    // The old trail has to be gone before the next touch, so that the name found then belongs to a
    // new trail.
    EXPECT_EQ(trailName(), "none");
    ok(*sim, touch("began", -6, 3));
    ok(*sim, R"({"cmd":"step","frames":1})");
    EXPECT_EQ(trailName(), "Venom(Clone)(Clone)");
    json s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(s["user"]["selectedBladeIndex"], 3);
    EXPECT_EQ(s["user"]["selectedBladeName"], "Venom(Clone)");
}

TEST(ShopSim, PurchasesAreSavedAndStillAppliedAfterARestart) {
    TempDir dir;
    // The record is a JSON string inside the store's JSON, hence the two levels of encoding. 1600
    // coins are enough for both purchases: 1000 for the blade leaves 600, which is more than the
    // 500 for the background.
    dir.write("store.json", json{{"saveData", R"({"coins":1600,"unlockedBladeIndexes":[0],"unlockedBgIndexes":[0]})"}}.dump());
    std::string args = "--clock 2024-01-01T00:00:00Z --store " + dir.file("store.json");
    int code = -1;
    std::vector<json> r = runSim(args,
                                 {R"({"cmd":"step","frames":30})", press("Canvas/GameStartUI/StartMenuOptions/ShopButton"),
                                  R"({"cmd":"step","seconds":1})", press(kBladeList + "[1]"),
                                  press("Canvas/ShopUI/Tabs/BackgroundsTab"), press(kBgList + "[1]"),
                                  R"({"cmd":"state"})", R"({"cmd":"quit"})"},
                                 dir, code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(r.size(), 8u);
    for (auto& reply : r) EXPECT_TRUE(reply["ok"].get<bool>()) << reply.dump();
    // Replies come in the order of the commands, `quit` included, so index 6 is the answer to
    // `state`, the seventh of eight.
    const json& first = r[6];
    // The record as the state shows it, and as the store holds it.
    // The record as the state shows it, and as the store holds it.
    json shown = first.at("user");
    json saved = json::parse(first.at("store").at("saveData").get<std::string>());
    // Equality of the whole record means that nothing was changed in memory after the last save.
    EXPECT_EQ(shown, saved);
    EXPECT_EQ(shown.at("coins").get<int>(), 1600 - 1000 - 500);
    EXPECT_EQ(shown.at("unlockedBladeIndexes").get<std::vector<int>>(), (std::vector<int>{0, 1}));
    EXPECT_EQ(shown.at("unlockedBgIndexes").get<std::vector<int>>(), (std::vector<int>{0, 1}));
    EXPECT_EQ(shown.at("selectedBladeIndex").get<int>(), 1);
    EXPECT_EQ(shown.at("selectedBackgroundIndex").get<int>(), 1);
    EXPECT_EQ(shown.at("selectedBladeName").get<std::string>(), "Ember(Clone)");
    // The background page is the one shown now.
    const json& ui = first.at("ui");
    EXPECT_EQ(ui.value(kBgList + "[1]/BgPrice", json()).value("text", ""), "unlocked");
    // The state's `ui` leaves hidden objects out, so a missing key means "not shown": the
    // selection mark is visible and the locked cover is gone.
    EXPECT_TRUE(ui.contains(kBgList + "[1]/SelectedBg"));
    EXPECT_FALSE(ui.contains(kBgList + "[1]/DisabledBg"));
    EXPECT_FALSE(ui.contains(kBladeList + "[1]")) << "the blade page is hidden";
    EXPECT_EQ(ui.value("Canvas/ShopUI/Coins/ShopCoins", json()).value("text", ""), "100");

    // A second run on the same store finds both applied; too few coins for the next blade change
    // nothing.
    r = runSim(args,
               {R"({"cmd":"step","frames":30})", press(kBladeList + "[2]"), R"({"cmd":"state"})", R"({"cmd":"quit"})"},
               dir, code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(r.size(), 4u);
    json second = r[2];
    // The picture, the blade in use and the blade effect are compared separately from the record:
    // a record that was loaded but not applied would fail here.
    EXPECT_EQ(second["controllers"]["BackgroundShopManager"]["CurrentGameBackground"], "bg_slate");
    EXPECT_EQ(second["controllers"]["BasicBladeShopManager"]["bladeInUse"], 1);
    EXPECT_EQ(second["controllers"]["BladeManager"]["bladeFXPref"], "Ember(Clone)");
    EXPECT_TRUE(second["ui"].contains(kBladeList + "[1]/SelectedBg"));
    // The path without an index is entry 0, so together with the next check this shows that
    // neither the starting blade nor the refused one is marked.
    EXPECT_FALSE(second["ui"].contains(kBladeList + "/SelectedBg"));
    EXPECT_FALSE(second["ui"].contains(kBladeList + "[2]/SelectedBg"));
    json u = second["user"];
    // The 100 coins left by the first run came back from the file, and the refused purchase took
    // none of them.
    EXPECT_EQ(u["coins"], 100);
    EXPECT_EQ(u["unlockedBladeIndexes"], json({0, 1}));
    EXPECT_EQ(u["selectedBladeIndex"], 1);
    EXPECT_EQ(second["controllers"]["UIManager"]["PopUpText"], "You dont have enough coins to unlock this item");
}
