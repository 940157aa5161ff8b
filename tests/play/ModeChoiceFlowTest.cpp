// Whole flows through the simulator, with fixed seeds: start-up, the start fruit, the mode fruits,
// each mode up to its first ordinary throw, a scoring cut with its stains, and a fast swipe.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"

using namespace zest;
using nlohmann::json;
using zest::testing::SimRun;

namespace {

class Flow : public SimRun {
public:
    explicit Flow(uint64_t seed, const std::string& settingsPath = {})
        : SimRun({.seed = seed, .settingsPath = settingsPath}) {}
    /// Active objects of a tag (and role, for fruits).
    std::vector<json> objects(const std::string& tag, const std::string& role = {}) {
        std::vector<json> out;
        const json s = state();
        for (auto& o : s["objects"])
            if (o["tag"] == tag && (role.empty() || o.value("role", "") == role)) out.push_back(o);
        return out;
    }
    json slice(const json& obj) { return send({{"cmd", "slice"}, {"id", obj["id"]}}); }
    json controller(const std::string& name) { return state()["controllers"][name]; }
    /// Clip names played since the last call.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["type"] == "sound") out.push_back(e["clip"]);
        events.clear();
        return out;
    }
    bool played(const std::string& clip) {
        for (auto& s : sounds())
            if (s == clip) return true;
        return false;
    }
    double time() { return state()["time"].get<double>(); }
};

/// Start-up to the three mode fruits hanging in the air.
void upToTheModeFruits(Flow& f) {
    f.seconds(1);
    auto start = f.objects("fruit", "start");
    ASSERT_EQ(start.size(), 1u) << "one start fruit 0.4 s after start-up";
    EXPECT_EQ(f.objects("fruit").size(), 1u);
    f.slice(start[0]);
    EXPECT_TRUE(f.objects("fruit", "start").empty());
    f.seconds(2.5);  // 1.2 s until they are thrown, 1.1 s until they freeze
    auto modes = f.objects("fruit", "mode");
    ASSERT_EQ(modes.size(), 3u);
    std::vector<double> heights(3);
    for (auto& m : modes) heights[m["gameModeIndex"].get<size_t>()] = m["y"].get<double>();
    EXPECT_GT(heights[0], heights[1]) << "classic highest";
    EXPECT_GT(heights[1], heights[2]) << "zen lowest";
    EXPECT_EQ(f.controller("GameManager")["TTL_FRUITS_CUT"], 0) << "the start fruit scores nothing";
}

json modeFruit(Flow& f, int index) {
    for (auto& m : f.objects("fruit", "mode"))
        if (m["gameModeIndex"] == index) return m;
    ADD_FAILURE() << "no mode fruit " << index;
    return json::object();
}

TEST(ModeChoiceFlow, ClassicFromStartUpToAScoringCutThatLeavesStains) {
    Flow f(11);
    upToTheModeFruits(f);
    f.sounds();
    const double beforeCut = f.time();
    f.slice(modeFruit(f, 0));
    const double afterCut = f.time();
    EXPECT_TRUE(f.played("Game-Mode-Select"));
    EXPECT_TRUE(f.controller("GameModemanager")["ClassicModeEnabled"].get<bool>());
    EXPECT_TRUE(f.objects("fruit", "mode").empty()) << "the other mode fruits are thrown away";

    // Fruits come within a few seconds: 1.5 s of lead-in, then the first countdown of 2 s.
    std::vector<json> thrown;
    for (int i = 0; i < 6 * 60 && thrown.empty(); ++i) {
        f.frames(1);
        thrown = f.objects("fruit", "ordinary");
    }
    ASSERT_FALSE(thrown.empty());
    EXPECT_GE(f.time() - beforeCut, 3.5 - 1e-6);
    EXPECT_LT(f.time() - afterCut, 3.6);
    EXPECT_TRUE(f.played("Throw-fruit"));
    EXPECT_EQ(f.controller("GameManager")["MISSED_FRUITS"], 0) << "thrown-away mode fruits are no miss";

    f.frames(20);  // let it rise into the field
    json r = f.slice(thrown[0]);
    EXPECT_EQ(f.controller("GameManager")["TTL_FRUITS_CUT"], 1);
    EXPECT_EQ(f.controller("GameManager")["FRUITS_CUT_IN_1GAME"], 1);
    EXPECT_FALSE(f.objects("stain").empty()) << "the cut leaves a stain";
    EXPECT_EQ(f.objects("splash").size(), 1u);
    const std::vector<std::string> cutClips = {"pome-slice-1",  "pome-slice-2",     "pome-slice-3",
                                               "Impact-Banana", "Impact-kiwifruit", "Impact-Pineapple",
                                               "Impact-Plum",   "Impact-Watermelon"};
    bool cutSound = false;
    for (auto& s : f.sounds())
        for (auto& c : cutClips) cutSound |= s == c;
    EXPECT_TRUE(cutSound);
}

struct ModeCase {
    const char* name;
    int index;
    const char* flag;
    double maxSpawnDelay;
    bool bombs;
};

class ModeFlow : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeFlow, EachModeSetsItselfUpAndThrowsItsFirstFruitAfterTheLeadIn) {
    const ModeCase& c = GetParam();
    Flow f(23);
    upToTheModeFruits(f);
    f.slice(modeFruit(f, c.index));
    json modes = f.controller("GameModemanager");
    for (const char* flag : {"ClassicModeEnabled", "ArcadeModeEnabled", "ZenModeEnabled"})
        EXPECT_EQ(modes[flag].get<bool>(), std::string(flag) == c.flag) << flag;
    EXPECT_NEAR(f.controller("GameManager")["MAX_FRUIT_SPAWN_DELAY"].get<double>(), c.maxSpawnDelay, 1e-6);
    EXPECT_EQ(f.controller("BombSpawner")["ActivateBombSpawner"].get<bool>(), c.bombs);
    EXPECT_FALSE(f.controller("FruitSpawner")["canSpawn"].get<bool>()) << "the lead-in";
    f.seconds(1.5);
    EXPECT_TRUE(f.controller("FruitSpawner")["canSpawn"].get<bool>());
    f.sounds();
    f.seconds(2.2);
    EXPECT_TRUE(f.played("Throw-fruit"));
    EXPECT_FALSE(f.objects("fruit", "ordinary").empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeFlow,
                         ::testing::Values(ModeCase{"classic", 0, "ClassicModeEnabled", 2.0, true},
                                           ModeCase{"arcade", 1, "ArcadeModeEnabled", 1.2, true},
                                           ModeCase{"zen", 2, "ZenModeEnabled", 1.2, false}),
                         [](const auto& info) { return info.param.name; });

// [SECTION] the swept cut

/// Swipes once across the whole field through the start fruit in two frames (press, one move,
/// release), `offset` frames into the run so every alignment of frames and physics steps is met.
bool fastSwipeCutsTheStartFruit(int offset, const std::string& settings = {}) {
    Flow f(5, settings);
    f.seconds(1);
    f.frames(offset);
    auto start = f.objects("fruit", "start");
    if (start.size() != 1) return false;
    const double y = start[0]["y"].get<double>();
    f.send({{"cmd", "swipe"}, {"from", {-8, y}}, {"to", {8, y}}, {"frames", 1}});
    return f.objects("fruit", "start").empty();
}

TEST(ModeChoiceFlow, AFastTwoFrameSwipeCutsAFruitItJumpsOverAtEveryStepAlignment) {
    for (int offset = 0; offset < 6; ++offset) EXPECT_TRUE(fastSwipeCutsTheStartFruit(offset)) << offset;
}

TEST(ModeChoiceFlow, WithTheSweepSwitchedOffTheSameSwipeOnlyTestsWhereTheBladeStands) {
    zest::testing::TempDir dir;
    dir.write("settings.json", R"({"sweptBlade": false})");
    for (int offset = 0; offset < 6; ++offset)
        EXPECT_FALSE(fastSwipeCutsTheStartFruit(offset, dir.file("settings.json"))) << offset;
}

}  // namespace
