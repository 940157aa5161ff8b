// What a player sees and hears, read from outside through the simulator: the interface's places,
// colours and pictures, the effects on the play field, the camera, the frame's times, the sounds'
// settings and the loudness of the mix. The game is driven by commands; a few tests arrange the
// play field through the world first (fruits laid in a row, a bomb beside a fruit).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

#include "../common/SimDriver.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/GameManager.hpp"
#include "play/Bomb.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"

using namespace zest;
using nlohmann::json;
using zest::testing::SimRun;

namespace {

// A game in its own world with a fixed seed and clock, so that runs can be compared. The tests
// drive it by commands and reach past them through gm() to arrange fruits and bombs; the default
// screen is 16:9 and another size can be given.
class GameSim : public SimRun {
public:
    explicit GameSim(int width = 1920, int height = 1080)
        : SimRun({.seed = 4, .clock = "2024-01-01T00:00:00Z", .width = width, .height = height}) {}

    /// From start-up to a game of `mode` (0 classic, 1 arcade, 2 zen) with its lead-in over, as a
    /// player gets there: the start fruit, then the mode's fruit.
    void startMode(int mode) {
        seconds(1);
        send({{"cmd", "slice"}, {"name", "Fruit 0"}});
        seconds(3);
        // The mode's fruit is found by its role and gameModeIndex, not by a fixed name. If none
        // matches, the name stays empty and the fatal check leaves startMode only: the calling
        // test goes on.
        std::string name;
        const json s = state();
        for (const json& o : s["objects"])
            if (o.value("role", "") == "mode" && o["gameModeIndex"] == mode) name = o["name"];
        ASSERT_FALSE(name.empty()) << "no mode fruit for mode " << mode;
        send({{"cmd", "slice"}, {"name", name}});
        seconds(2.6);
    }

    GameManager& gm() { return *GameManager::instance; }
    /// A fruit out of the pool, standing still at `at` (it neither rises nor falls).
    Fruit& standingFruit(Vec2 at) {
        // Gravity is switched off on this one body, so a test that needs the fruit to fall must
        // set gravityScale again.
        Fruit* f = gm().FS->getPooledFruit();
        f->body()->gravityScale = 0;
        f->transform().setPosition(at);
        return *f;
    }
};

}  // namespace

TEST(SimView, TheFramesTimesAndTheFreezesFixedStep) {
    GameSim g;
    g.startMode(1);
    json s = g.state();
    EXPECT_DOUBLE_EQ(s["fixedDeltaTime"].get<double>(), 0.02);
    EXPECT_NEAR(s["deltaTime"].get<double>(), 1 / 60.0, 1e-6);
    EXPECT_NEAR(s["realDeltaTime"].get<double>(), 1 / 60.0, 1e-6);

    // A freeze fruit cut: game time runs at 0.55 and so does the fixed step.
    g.gm().DeactivateFruitSpawner();
    Fruit& freeze = g.standingFruit({-2, 0});
    // An ordinary pooled fruit is turned into a freeze fruit by giving it the first special
    // effect; the slice then sets the effect off.
    freeze.SpecialFruitSpawned(g.gm().FS->SpecialFruitEffects[0], 0);
    g.send({{"cmd", "slice"}, {"name", freeze.gameObject().name()}});
    s = g.state();
    // 0.02 x 0.55 = 0.011. The fixed step shrinks with the frame's game time, so the physics steps
    // per frame stay the same: (0.55 / 60) / 0.011 and (1 / 60) / 0.02 are both about 0.83.
    EXPECT_DOUBLE_EQ(s["fixedDeltaTime"].get<double>(), 0.011);
    EXPECT_DOUBLE_EQ(s["timeScale"].get<double>(), 0.55);
    EXPECT_NEAR(s["deltaTime"].get<double>(), 0.55 / 60, 1e-6);
    EXPECT_NEAR(s["realDeltaTime"].get<double>(), 1 / 60.0, 1e-6) << "real time goes on as it was";

    g.send({{"cmd", "press"}, {"path", "Canvas/SafeArea/GeneralGameModeUI/PauseButton"}});
    g.seconds(0.1);
    s = g.state();
    EXPECT_EQ(s["deltaTime"].get<double>(), 0.0) << "paused";
    EXPECT_NEAR(s["realDeltaTime"].get<double>(), 1 / 60.0, 1e-6);
}

TEST(SimView, TheCameraAtRestAndShaken) {
    GameSim g;
    json camera = g.state()["camera"];
    EXPECT_EQ(camera["position"], json::array({0.0, 0.0}));
    EXPECT_EQ(camera["orthographicSize"], 5.0);
    // The half height is the orthographic size and the half width follows the screen's shape: 5 x
    // 1920 / 1080 is about 8.89.
    EXPECT_NEAR(camera["halfExtents"][0].get<double>(), 5 * 1920.0 / 1080, 1e-5);
    EXPECT_EQ(camera["halfExtents"][1], 5.0);
    g.seconds(1);
    g.gm().ShakeCamera(0.5f, 0.5f);
    bool moved = false;
    // Looks after each single frame and stops at the first one off centre; 40 frames, two thirds
    // of a second, bound the wait.
    for (int i = 0; i < 40 && !moved; ++i) {
        g.send({{"cmd", "step"}, {"frames", 1}});
        moved = g.state()["camera"]["position"] != json::array({0.0, 0.0});
    }
    EXPECT_TRUE(moved) << "the shake moves the camera";
    g.seconds(2);
    EXPECT_EQ(g.state()["camera"]["position"], json::array({0.0, 0.0})) << "back at rest";
}

TEST(SimView, InterfaceEntriesGiveTheirRectangleInCanvasUnitsAndPixels) {
    // Two sizes share the 16:9 shape at different scales and the third is wider, 20:9, so the
    // scale rule is tried both with and without a change of shape.
    struct Case {
        int width, height;
    } cases[] = {{1920, 1080}, {960, 540}, {2400, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        GameSim g(c.width, c.height);
        g.seconds(1);
        json ui = g.state()["ui"];
        const json& canvas = ui["Canvas"];
        // The whole canvas covers the screen in pixels.
        EXPECT_EQ(canvas["screenRect"], json::array({0.0, 0.0, double(c.width), double(c.height)}));
        // A rect is x, y, width, height, so this is pixels per canvas unit. On a canvas 1920 units
        // wide, a 960 pixel screen would give 0.5.
        const double scale = c.width / canvas["rect"][2].get<double>();
        EXPECT_NEAR(c.height / canvas["rect"][3].get<double>(), scale, 1e-3) << "one scale on both axes";
        // Any element: its pixels are its canvas units times that scale.
        const json& hint = ui["Canvas/GameStartUI/StartMenuOptions/StartHint"];
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(hint["screenRect"][k].get<double>(), hint["rect"][k].get<double>() * scale, 0.01) << k;
        // An empty rectangle would pass the comparison above, zero against zero, so the width has
        // to be more than that.
        EXPECT_GT(hint["rect"][2].get<double>(), 0);
    }
}

TEST(SimView, InterfaceEntriesSayWhetherTheyShowAndGiveTheirColourAndPicture) {
    GameSim g;
    g.seconds(1);
    json ui = g.state()["ui"];
    const json& title = ui["Canvas/GameStartUI/GameTitle"];
    EXPECT_EQ(title["visible"], true);
    EXPECT_EQ(title["sprite"], "logo");
    EXPECT_EQ(title["color"].size(), 4u);
    const json& coins = ui["Canvas/GameStartUI/StartMenuOptions/CoinsPanel/userCoins"];
    EXPECT_FALSE(coins.contains("sprite")) << "a text has a colour, not a picture";
    // Also shows that the entry exists: a path that is not listed would read as null, whose size
    // is 0.
    EXPECT_EQ(coins["color"].size(), 4u);
    EXPECT_FALSE(ui["Canvas"].contains("color")) << "nothing drawn of its own";

    // A group faded out: still active, so listed, but it shows nothing, its texts included.
    GameObject* options = g.sim->world().findPath("Canvas/GameStartUI/StartMenuOptions");
    ASSERT_NE(options, nullptr);
    auto* group = options->GetComponent<CanvasGroup>();
    if (!group) group = &options->AddComponent<CanvasGroup>();
    group->alpha = 0;
    g.seconds(0.1);
    // The assignment replaces what title and coins refer to, so from here on the entries are
    // looked up again by path.
    ui = g.state()["ui"];
    EXPECT_EQ(ui["Canvas/GameStartUI/StartMenuOptions"]["visible"], false);
    EXPECT_EQ(ui["Canvas/GameStartUI/StartMenuOptions/CoinsPanel/userCoins"]["visible"], false);
    // The text's own colour was not touched: the alpha reported is the one left after the group
    // above it is applied.
    EXPECT_EQ(ui["Canvas/GameStartUI/StartMenuOptions/CoinsPanel/userCoins"]["color"][3], 0.0);
    EXPECT_EQ(ui["Canvas/GameStartUI/GameTitle"]["visible"], true) << "outside the group";
}

TEST(SimView, TheComboBadgeShowsThePictureOfThreeFourAndFiveFruits) {
    GameSim g;
    g.startMode(2);  // zen: no bombs, no misses
    g.gm().DeactivateFruitSpawner();
    for (int n : {3, 4, 5}) {
        SCOPED_TRACE(n);
        std::vector<Fruit*> row;
        // Two units apart from x = -4: three fruits stand at -4, -2 and 0, five reach to 4, all
        // between the swipe's ends at -6 and 6.
        for (int i = 0; i < n; ++i) row.push_back(&g.standingFruit({-4.0f + 2.0f * float(i), 0}));
        g.send({{"cmd", "swipe"}, {"from", {-6, 0}}, {"to", {6, 0}}, {"frames", 12}});
        const json badge = g.state()["ui"]["Canvas/FruitComboParent/FruitCutCombo"];
        EXPECT_EQ(badge["sprite"], "combo_" + std::to_string(n));
        EXPECT_EQ(badge["visible"], true);
        for (Fruit* f : row) {
            EXPECT_TRUE(f->sliced());
            // Undoes the cut before the next round takes its fruits from the same pool.
            f->ResetFruit();
        }
        // The wait outlasts the badge, so a badge seen in the next round is that round's own.
        g.seconds(1.2);
        EXPECT_FALSE(g.state()["ui"].contains("Canvas/FruitComboParent/FruitCutCombo")) << "gone after its second";
    }
}

TEST(SimView, ReadingTheStateEveryFrameChangesNothingInPlay) {
    // What the snapshot reads (the drawn layout, effects, the mix) must leave the game as it was.
    auto play = [](bool look) {
        GameSim g;
        // Both runs go frame by frame, 1500 frames or 25 seconds, so that the state read after
        // each frame is their one difference.
        for (int i = 0; i < 1500; ++i) {
            g.send({{"cmd", "autoplay"}, {"frames", 1}, {"mode", "arcade"}});
            if (look) g.state();
        }
        return g.send({{"cmd", "hash"}})["hash"].get<std::string>();
    };
    EXPECT_EQ(play(true), play(false));
}

TEST(SimView, SoundEventsCarryTheirVolumePitchChannelAndLoop) {
    GameSim g;
    g.startMode(1);
    g.gm().DeactivateFruitSpawner();
    Fruit& f = g.standingFruit({-3, 2});
    json cut = g.send({{"cmd", "slice"}, {"name", f.gameObject().name()}});
    // Each of these clips counts as the sound of a cut, whichever one is played; the total is
    // checked after the loop.
    const std::set<std::string> cutClips{"pome-slice-1",    "pome-slice-2", "pome-slice-3",  "Impact-Banana",
                                         "Impact-kiwifruit", "Impact-Pineapple", "Impact-Plum", "Impact-Watermelon"};
    int cuts = 0, stains = 0;
    for (const json& e : cut["events"]) {
        if (e["type"] != "sound") continue;
        SCOPED_TRACE(e.dump());
        // The event is const, and [] on a const json needs the key to be there, so the fields are
        // checked before they are read.
        ASSERT_TRUE(e.contains("volume") && e.contains("pitch") && e.contains("channel") && e.contains("loop"));
        EXPECT_EQ(e["channel"].get<std::string>().rfind("SoundManager[", 0), 0u) << "one of the manager's channels";
        EXPECT_EQ(e["loop"], false);
        const double pitch = e["pitch"], volume = e["volume"];
        if (cutClips.count(e["clip"])) {
            ++cuts;
            EXPECT_GE(pitch, 0.8);  // a varied pitch
            EXPECT_LE(pitch, 1.2);
            EXPECT_EQ(volume, 1.0);
        } else if (e["clip"].get<std::string>().rfind("Splatter-", 0) == 0) {
            ++stains;
            EXPECT_GE(volume, 0.3);
            EXPECT_LE(volume, 1.0);
        }
    }
    // One fruit, one stroke: one cut sound and one stain. Sounds in neither group have passed the
    // field, channel and loop checks alone.
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(stains, 1);

    // A bomb: its throw on a manager's channel, its fuse looping on the bomb's own.
    g.gm().BS->pool()[0]->SetActive(true);
    // This runs between commands, so the bomb's sounds are read from the reply to the next step.
    // The first bomb of the pool is the one whose channel is "Bomb 0".
    g.gm().BS->pool()[0]->GetComponent<Bomb>()->BombEnabled();
    json thrown = g.seconds(0.05);
    bool fuse = false, throwSound = false;
    for (const json& e : thrown["events"]) {
        if (e["type"] != "sound") continue;
        if (e["clip"] == "Throw-bomb") throwSound = e["loop"] == false;
        if (e["channel"] == "Bomb 0") fuse = e["loop"] == true;
    }
    EXPECT_TRUE(throwSound);
    EXPECT_TRUE(fuse) << thrown["events"].dump();
}

TEST(SimView, TheMixSaysHowLoudTheLastSecondWas) {
    GameSim g;
    g.seconds(2);  // the start screen's music
    json mix = g.state()["mix"];
    const double peak = mix["peak"], rms = mix["rms"];
    // Peak and rms cover the same second; an rms is a kind of average and cannot exceed the peak,
    // and silence would give 0.
    EXPECT_GT(rms, 0);
    EXPECT_GE(peak, rms);
    EXPECT_LT(peak, 1.0) << "below full scale";
    g.send({{"cmd", "press"}, {"path", "Canvas/GameStartUI/StartMenuOptions/MuteToggle"}});
    // The mix looks back one second, so now half of it is music and half silence. For music of
    // even loudness the rms falls to about 0.71 of what it was.
    g.seconds(0.5);
    mix = g.state()["mix"];
    EXPECT_GT(mix["rms"].get<double>(), 0) << "half of the last second still sounded";
    EXPECT_LT(mix["rms"].get<double>(), rms);
    // 0.5 + 0.6 = 1.1 seconds since the toggle, more than the second measured, so no music is left
    // in it.
    g.seconds(0.6);
    mix = g.state()["mix"];
    EXPECT_EQ(mix["peak"], 0.0) << "a whole second muted";
    EXPECT_EQ(mix["rms"], 0.0);
}

namespace {

/// The effects of one kind in a state reply whose path ends with `name`.
std::vector<json> effectsNamed(const json& state, const std::string& kind, const std::string& name) {
    // The results are copies, so a caller may pass a state that ends with the call. The length is
    // compared first because a path shorter than the name would make the unsigned start position
    // wrap round.
    std::vector<json> out;
    for (const json& e : state["effects"]) {
        const std::string path = e["path"];
        if (e["kind"] == kind && path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            out.push_back(e);
    }
    return out;
}

}  // namespace

TEST(SimView, AMissMarkerShowsUnderEffectsForThreeSeconds) {
    GameSim g;
    g.startMode(0);
    g.gm().DeactivateFruitSpawner();
    // Starts just above the lower edge of the view at y = -5, so with gravity back it is out
    // within the 30 frames allowed below.
    Fruit& f = g.standingFruit({2, -4.95f});
    f.body()->gravityScale = 0.7f;  // it drops out uncut: a miss
    // Stops on the frame of the miss, so the three seconds of the marker are counted from its
    // appearance.
    for (int i = 0; i < 30 && g.gm().MISSED_FRUITS == 0; ++i) g.send({{"cmd", "step"}, {"frames", 1}});
    ASSERT_EQ(g.gm().MISSED_FRUITS, 1);
    std::vector<json> markers = effectsNamed(g.state(), "sprite", "Miss Marker(Clone)");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]["path"], "Miss Marker(Clone)");
    EXPECT_EQ(markers[0]["sprite"], "life_x_lost");
    EXPECT_NEAR(markers[0]["x"].get<double>(), 2, 0.01) << "under the fruit";
    // 0.8 above the lower edge: 0.8 - 5 = -4.2.
    EXPECT_NEAR(markers[0]["y"].get<double>(), 0.8 - 5, 1e-4) << "at the bottom of the screen";
    g.seconds(2.9);
    const json later = g.state();
    EXPECT_EQ(effectsNamed(later, "sprite", "Miss Marker(Clone)").size(), 1u) << "2.9 s";
    // The HUD crosses the first life out.
    const json& cross = later["ui"]["Canvas/SafeArea/GeneralGameModeUI/CurrentLivesGO/Life0/Cross"];
    EXPECT_EQ(cross["sprite"], "life_x_lost") << later["ui"].dump();
    EXPECT_EQ(cross["visible"], true);
    EXPECT_FALSE(later["ui"].contains("Canvas/SafeArea/GeneralGameModeUI/CurrentLivesGO/Life1/Cross"));
    // 2.9 + 0.15 = 3.05 seconds, just past the marker's time.
    g.seconds(0.15);
    EXPECT_TRUE(effectsNamed(g.state(), "sprite", "Miss Marker(Clone)").empty()) << "gone after 3 s";
}

TEST(SimView, ACriticalStrikeShowsAMagentaMessageAndItsMarkerAtTheFruit) {
    GameSim g;
    g.startMode(1);
    g.gm().DeactivateFruitSpawner();
    g.gm().DeactivateBombSpawner();
    GameObject& bomb = *g.gm().BS->pool()[0];
    bomb.SetActive(true);
    // Held still like the fruit: the distance of 1.3 between the two is what makes the cut
    // critical without touching the bomb.
    bomb.GetComponent<Rigidbody2D>()->gravityScale = 0;
    bomb.transform().setPosition({1, 1.3f});
    const Vec2 at{1, 0};  // in the bomb's critical-strike area, clear of the bomb itself
    Fruit& f = g.standingFruit(at);
    // Frames have to run for the fruit to notice the bomb; the fatal check then makes sure the cut
    // to come is a critical one.
    g.seconds(0.1);
    ASSERT_TRUE(f.FruitNearBomb);
    g.send({{"cmd", "slice"}, {"name", f.gameObject().name()}});
    ASSERT_EQ(g.gm().CRITICAL_FRUIT_SLICED_1GAME, 1);
    const json s = g.state();

    std::vector<json> messages = effectsNamed(s, "message", "FruitCutScoreIndicator(Clone)");
    ASSERT_EQ(messages.size(), 1u) << s["effects"].dump();
    EXPECT_EQ(messages[0]["text"], "+10");
    EXPECT_EQ(messages[0]["color"][0], 1.0);  // magenta: red and blue, no green
    EXPECT_EQ(messages[0]["color"][1], 0.0);
    EXPECT_EQ(messages[0]["color"][2], 1.0);
    EXPECT_EQ(messages[0]["visible"], true);
    // Shown just above the cut, a little to either side, and floating up.
    EXPECT_NEAR(messages[0]["x"].get<double>(), at.x, 0.61);
    EXPECT_GT(messages[0]["y"].get<double>(), at.y);
    EXPECT_LT(messages[0]["y"].get<double>(), at.y + 1.5);
    // The same message in the interface, by its path.
    const json& entry = s["ui"]["Canvas/ScoreOnFruit/FruitCutScoreIndicator(Clone)/Text"];
    EXPECT_EQ(entry["text"], "+10");
    EXPECT_EQ(entry["color"], messages[0]["color"]);

    std::vector<json> markers = effectsNamed(s, "sprite", "Critical Marker(Clone)");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(markers[0]["x"].get<double>(), at.x, 1e-4) << "where the fruit was cut";
    EXPECT_NEAR(markers[0]["y"].get<double>(), at.y, 1e-4);

    // The cut fruit's juice burst plays.
    std::vector<json> juice = effectsNamed(s, "particles", f.gameObject().name() + "/Juice");
    ASSERT_EQ(juice.size(), 1u);
    // Particle systems are listed whether they play or not, so finding the entry does not prove
    // the burst.
    EXPECT_EQ(juice[0]["playing"], true);
    EXPECT_GT(juice[0]["particles"].get<int>(), 0);
}

TEST(SimView, TheBladesTrailShowsWhileTheFingerMovesAndParticleSystemsSayWhetherTheyPlay) {
    GameSim g;
    g.startMode(2);
    g.gm().DeactivateFruitSpawner();
    json s = g.state();
    EXPECT_TRUE(effectsNamed(s, "trail", "(Clone)").empty()) << "no trail before a press";
    std::vector<json> freeze = effectsNamed(s, "particles", "FreezeModeParticle");
    ASSERT_EQ(freeze.size(), 1u) << "listed while it does not play";
    EXPECT_EQ(freeze[0]["playing"], false);
    EXPECT_EQ(freeze[0]["particles"], 0);

    // Touches wait for the next frame, so each one is followed by a step: the press is handled
    // before the first move.
    g.send({{"cmd", "touch"}, {"phase", "began"}, {"x", -4}, {"y", -2}});
    for (int i = 1; i <= 4; ++i) {
        g.send({{"cmd", "step"}, {"frames", 1}});
        g.send({{"cmd", "touch"}, {"phase", "moved"}, {"x", -4 + i}, {"y", -2}});
    }
    // Delivers the last move, to x = 0, which the loop sent after its final step.
    g.send({{"cmd", "step"}, {"frames", 1}});
    std::vector<json> trails = effectsNamed(g.state(), "trail", "(Clone)");
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]["path"].get<std::string>().rfind("Blade/", 0), 0u);
    EXPECT_EQ(trails[0]["emitting"], true);
    EXPECT_GE(trails[0]["points"].get<int>(), 2);
    EXPECT_NEAR(trails[0]["x"].get<double>(), 0, 0.01) << "at the finger";
    g.send({{"cmd", "touch"}, {"phase", "ended"}, {"x", 0}, {"y", -2}});
    g.seconds(0.1);
    EXPECT_TRUE(effectsNamed(g.state(), "trail", "(Clone)").empty()) << "gone with the finger";
}
