// The player's settings: their stored form and what a damaged one becomes, the settings screen
// through the simulator (kept across launches, the mute included), and what reduced motion and
// larger text change in what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "../game/GameWorld.hpp"
#include "../platform/TempDir.hpp"
#include "InterfaceSim.hpp"
#include "assets/GameArt.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UISystem.hpp"
#include "platform/headless/MemoryStore.hpp"
#include "platform/render/SpriteBatch.hpp"
#include "progress/KeptAside.hpp"
#include "progress/PlayerSettings.hpp"
#include "ui/SettingsManager.hpp"
#include "ui/Texts.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

namespace {

// Checks the player's settings at three depths. The stored form is tested on PlayerSettings with a
// MemoryStore, the effects on sound, motion and text size on a GameWorld or bare World inside the
// test, and the screen itself through InterfaceSim, where presses go in and texts and active paths
// come out. Tests of persistence run two simulators one after the other on the same store file.
// Settings and stored text have to be in place before a world starts, and the language table is
// shared by the whole process, so tests that change it put English back.
constexpr int64_t kNow = int64_t(1767225600) * 1000000;  // 2026-01-01T00:00:00Z

const std::string kSettings = "Canvas/SettingsUI/SettingsPanel";
const std::string kStartSettings = "Canvas/GameStartUI/StartMenuOptions/SettingsButton";
const std::string kMute = "Canvas/GameStartUI/StartMenuOptions/MuteToggle";

}  // namespace

TEST(PlayerSettings, StoredFormReadsBackAndLeavesUnsetChoicesOut) {
    PlayerSettings s;
    // `reducedMotion` and `language` have no value until the player chooses, and the text then
    // leaves them out, so the system's preference can still decide.
    EXPECT_EQ(s.toJson(), R"({"musicVolume":1.0,"effectsVolume":1.0,"vibration":true,"largerText":false,"muted":false})");
    s.musicVolume = 0.3f;
    s.effectsVolume = 0;
    s.vibration = false;
    // False is a choice of its own here, different from unset, and has to survive the round trip.
    s.reducedMotion = false;
    s.largerText = true;
    s.muted = true;
    s.language = "de";
    PlayerSettings back;
    std::vector<std::string> problems;
    ASSERT_TRUE(PlayerSettings::fromJson(s.toJson(), back, problems));
    EXPECT_EQ(back, s);
    EXPECT_TRUE(problems.empty());
}

// The result lies on whole tenths and is held between 0 and 1: one step up from 0.35 gives 0.5,
// not 0.45, and twelve steps down from 0.5 stop at 0.
TEST(PlayerSettings, VolumesStepByTenthsWithinTheRange) {
    struct Case {
        float from;
        int steps;
        float want;
    } cases[] = {{1, 1, 1}, {1, -1, 0.9f}, {0.1f, -1, 0}, {0, -1, 0}, {0.35f, 1, 0.5f}, {0.5f, -12, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlayerSettings::stepVolume(c.from, c.steps), c.want) << c.from << " " << c.steps;
}

TEST(PlayerSettings, ADamagedTextKeepsWhatReadsAndIsKeptAside) {
    // A text that is no JSON object gives all defaults, while a single bad value costs just that
    // setting. With music "loud" and muted true, the music returns to 1 and the mute is kept.
    struct Case {
        const char* stored;
        const char* problem;  // a part of the first problem's line
        float music;
        bool muted;
    } cases[] = {
        {"{not json", "not JSON", 1, false},
        {"[1,2]", "not a JSON object", 1, false},
        {R"({"musicVolume":"loud","muted":true})", "\"musicVolume\" is damaged", 1, true},
        {R"({"musicVolume":1.7,"muted":true})", "\"musicVolume\" is damaged", 1, true},
        {R"({"musicVolume":0.4,"muted":"yes"})", "\"muted\" is damaged", 0.4f, false},
        {R"({"musicVolume":0.4,"language":7})", "\"language\" is damaged", 0.4f, false},
    };
    for (const Case& c : cases) {
        MemoryStore store;
        store.set(PlayerSettings::kKey, c.stored);
        std::vector<std::string> problems;
        PlayerSettings s = PlayerSettings::load(&store, problems, kNow);
        // Stops the test here when the list is empty, since the next line reads its first element.
        ASSERT_FALSE(problems.empty()) << c.stored;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.stored << ": " << problems[0];
        EXPECT_FLOAT_EQ(s.musicVolume, c.music) << c.stored;
        EXPECT_EQ(s.muted, c.muted) << c.stored;
        // After a damaged load the text exists twice: unchanged under its own key, and as one copy
        // set aside.
        std::vector<std::string> kept = KeptAside::copies(store, PlayerSettings::kKey);
        ASSERT_EQ(kept.size(), 1u) << c.stored;
        EXPECT_EQ(store.get(kept[0]).value_or(""), c.stored);
        EXPECT_EQ(store.get(PlayerSettings::kKey).value_or(""), c.stored) << "nothing is overwritten by reading";
    }
    // A second damage, different from the first, keeps the first copy too.
    MemoryStore twice;
    std::vector<std::string> ignored;
    twice.set(PlayerSettings::kKey, "[1]");
    PlayerSettings::load(&twice, ignored, kNow);
    twice.set(PlayerSettings::kKey, "[2]");
    // Times are in microseconds, so this load happens one minute after the first.
    PlayerSettings::load(&twice, ignored, kNow + 60 * 1000000);
    std::vector<std::string> both = KeptAside::copies(twice, PlayerSettings::kKey);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(twice.get(both[0]).value_or(""), "[1]");
    EXPECT_EQ(twice.get(both[1]).value_or(""), "[2]");

    MemoryStore good;
    // Keys that are merely absent are no damage: nothing is reported and nothing is set aside.
    good.set(PlayerSettings::kKey, R"({"effectsVolume":0.2,"reducedMotion":true})");
    std::vector<std::string> problems;
    PlayerSettings s = PlayerSettings::load(&good, problems, kNow);
    EXPECT_TRUE(problems.empty());
    EXPECT_FLOAT_EQ(s.effectsVolume, 0.2f);
    EXPECT_EQ(s.reducedMotion, std::optional<bool>(true));
    EXPECT_TRUE(KeptAside::copies(good, PlayerSettings::kKey).empty());
}

TEST(SettingsScreen, DamagedStoredSettingsAreReportedAndTheGameGoesOn) {
    SimOptions o;
    // The store maps keys to texts, so the settings are JSON inside a JSON string, and `dump` adds
    // the second level of escaping.
    o.storeText = json{{"settings", "{\"effectsVolume\":3,\"musicVolume\":0.5}"}}.dump();
    InterfaceSim sim(o);
    sim.seconds(1);
    EXPECT_EQ(sim.logged("Settings: the setting \"effectsVolume\" is damaged (a number from 0 to 1 expected, found 3); "
                         "it is back to its default"),
              1);
    EXPECT_TRUE(sim.shows(paths::kStart));
    sim.press(kStartSettings);
    // The sound music value of 0.5 is kept, while the effects value of 3 is out of range and falls
    // back to full.
    EXPECT_EQ(sim.text(kSettings + "/Music/Level/Value"), "50%");
    EXPECT_EQ(sim.text(kSettings + "/Effects/Level/Value"), "100%");
    int kept = 0;
    const json store = sim.state()["store"];
    for (auto& [key, value] : store.items()) {
        // `rfind` from position 0 can match just at the start, which makes this a test for the
        // prefix.
        if (key.rfind("settings.corrupt.", 0) != 0) continue;
        ++kept;
        EXPECT_EQ(value, "{\"effectsVolume\":3,\"musicVolume\":0.5}") << key;
    }
    EXPECT_EQ(kept, 1) << store.dump();
}

// The inner block ends the first simulator before the second opens the same store file, so the
// second can know the choices from that file alone.
TEST(SettingsScreen, ChoicesAndTheMuteAreKeptAcrossLaunches) {
    TempDir dir;
    SimOptions o;
    o.storePath = dir.file("store.json");
    {
        InterfaceSim sim(o);
        sim.seconds(1);
        EXPECT_FALSE(sim.shows(kSettings));
        sim.press(kStartSettings);
        ASSERT_TRUE(sim.shows(kSettings));
        EXPECT_EQ(sim.text(kSettings + "/Header/Title"), "Settings");
        // Three steps of a tenth take the music from 100 % to 70 %.
        for (int i = 0; i < 3; ++i) sim.press(kSettings + "/Music/Down");
        sim.press(kSettings + "/Effects/Down");
        sim.press(kSettings + "/Effects/Up");
        sim.press(kSettings + "/Effects/Up");  // already full: stays at 100 %
        sim.press(kSettings + "/Vibration/Switch");
        sim.press(kSettings + "/LargerText/Switch");
        EXPECT_EQ(sim.text(kSettings + "/Music/Level/Value"), "70%");
        // The `On` object is active just while the switch is on, so its absence reads as off.
        EXPECT_FALSE(sim.shows(kSettings + "/Vibration/Switch/On"));
        sim.back();  // the back key leaves the settings, not the game
        sim.frames(1);
        EXPECT_FALSE(sim.shows(kSettings));
        EXPECT_FALSE(sim.shows(paths::kPopUp)) << "no exit question";
        sim.press(kMute);
        sim.send({{"cmd", "quit"}});
        json saved = json::parse(dir.read("store.json"));
        // Both sides are parsed, so the order of keys does not matter. Reduced motion and language
        // were not touched and must be missing from the saved text.
        EXPECT_EQ(json::parse(saved["settings"].get<std::string>()),
                  json::parse(R"({"musicVolume":0.7,"effectsVolume":1.0,"vibration":false,"largerText":true,"muted":true})"));
        // The settings live under their own store key, apart from the game's save data.
        EXPECT_FALSE(json::parse(saved["saveData"].get<std::string>()).contains("settings"));
    }
    InterfaceSim again(o);
    again.seconds(1);
    EXPECT_TRUE(again.controller("GameManager")["MuteToggle"].get<bool>()) << "the mute is remembered";
    EXPECT_TRUE(again.shows(kMute + "/Muted"));
    again.press(kStartSettings);
    EXPECT_EQ(again.text(kSettings + "/Music/Level/Value"), "70%");
    EXPECT_EQ(again.text(kSettings + "/Effects/Level/Value"), "100%");
    EXPECT_FALSE(again.shows(kSettings + "/Vibration/Switch/On"));
    EXPECT_TRUE(again.shows(kSettings + "/LargerText/Switch/On"));
    EXPECT_FALSE(again.shows(kSettings + "/ReducedMotion/Switch/On"));
    again.press(kSettings + "/CloseButton");
    // Vibration stays off: pausing and resuming a game asks for none.
    again.chooseMode(2);
    again.seconds(4);
    // Drops what the launch and the start of the game produced, so the vibration count below
    // covers pausing and resuming alone.
    again.events.clear();
    again.press(paths::kPauseButton);
    again.press(paths::kPause + "/PausePanel/SettingsButton");
    EXPECT_TRUE(again.shows(kSettings)) << "the settings open from the pause menu";
    again.press(kSettings + "/CloseButton");
    again.press(paths::kPauseButtons + "/ResumeButton");
    EXPECT_EQ(std::count_if(again.events.begin(), again.events.end(), [](const json& e) { return e["type"] == "vibrate"; }),
              0);
    EXPECT_EQ(again.count("sound", "clip", "Button-Click"), 2);
}

// The two volumes differ from each other and from the default of 1, so swapped channels or a
// setter without effect would show.
TEST(SettingsScreen, TheVolumesScaleTheirOwnChannels) {
    GameWorld g;
    g.seconds(1);
    SettingsManager& sm = *SettingsManager::instance;
    sm.setMusicVolume(0.4f);
    sm.setEffectsVolume(0.0f);
    EXPECT_FLOAT_EQ(g.world.audio().groupVolume(AudioGroup::Music), 0.4f);
    EXPECT_FLOAT_EQ(g.world.audio().groupVolume(AudioGroup::Effects), 0.0f);
    // The pointer is checked first because the next line dereferences it.
    ASSERT_TRUE(GameManager::instance->MainMenuSound);
    EXPECT_EQ(GameManager::instance->MainMenuSound->group, AudioGroup::Music);
    EXPECT_EQ(GameManager::instance->ArcadeModeMusic->group, AudioGroup::Music);
}

namespace {

/// What one world draws after a second and a half of the freeze's snow, a bomb's shake and the
/// start screen's spinning mode rings.
struct Motion {
    int particles = 0;
    int quads = 0;
    // Largest distance of the camera from its resting place over the run.
    float cameraTravel = 0;
    // Size of the ring's change in rotation between start and end, without its direction.
    float ringTurn = 0;
};

// Plays the same effects in a fresh world each time, so the two results differ by the setting
// alone. The setting is made before the effects start, and the starting rotation and camera
// position are taken before the first step.
Motion playEffects(bool reduced) {
    GameWorld g;
    g.seconds(1);
    SettingsManager::instance->setReducedMotion(reduced);
    GameManager& gm = *GameManager::instance;
    gm.UIM->EnableGameModeName(0, {0, 0});
    GameObject& ring = *gm.UIM->GameModeTitles[0]->child(0);
    const float ringStart = ring.transform().localRotation;
    gm.FreezeModeParticle->Play();
    gm.ShakeCamera(0.8f, 1.0f);
    Motion m;
    const Vec2 rest = g.world.camera.position;
    for (int i = 0; i < 90; ++i) {
        g.step();
        // The peak is kept rather than the last value, because a shake can pass back through the
        // resting place or be over by the end.
        m.cameraTravel = std::max(m.cameraTravel, (g.world.camera.position - rest).length());
    }
    m.particles = gm.FreezeModeParticle->particleCount();
    m.ringTurn = std::fabs(ring.transform().localRotation - ringStart);
    SpriteBatch batch;
    batch.build(g.world);
    // Each quad is drawn as two triangles, six indices in all, so 600 indices would count as 100
    // quads.
    m.quads = int(batch.indices().size() / 6);
    return m;
}

}  // namespace

// Particles and quads are compared with the full run instead of fixed numbers. Camera and ring
// must be exactly 0 in the calm run: a single step off the resting place among the 90 would fail
// it.
TEST(SettingsScreen, ReducedMotionDrawsFewerParticlesAndNothingShakesOrSpins) {
    Motion full = playEffects(false);
    Motion calm = playEffects(true);
    EXPECT_GT(full.particles, 20);
    EXPECT_LT(calm.particles, full.particles / 2);
    EXPECT_GT(calm.particles, 0) << "fewer, not none";
    EXPECT_LT(calm.quads, full.quads);
    EXPECT_GT(full.cameraTravel, 0.05f);
    EXPECT_EQ(calm.cameraTravel, 0.0f);
    EXPECT_GT(full.ringTurn, 5.0f);
    EXPECT_EQ(calm.ringTurn, 0.0f);
}

// A stored choice wins over the system in both directions, and the system's preference counts just
// when nothing is stored.
TEST(SettingsScreen, ReducedMotionFollowsTheSystemUntilThePlayerChooses) {
    struct Case {
        bool system;
        const char* stored;  // null: nothing stored
        bool want;
    } cases[] = {{true, nullptr, true}, {false, nullptr, false}, {true, R"({"reducedMotion":false})", false},
                 {false, R"({"reducedMotion":true})", true}};
    for (const Case& c : cases) {
        // Passing false holds back the start, leaving time to set the system's preference and the
        // store before `start` reads them.
        GameWorld g(false);
        g.platform.prefersReducedMotion = c.system;
        if (c.stored) g.store.set(PlayerSettings::kKey, c.stored);
        g.start();
        g.step();
        EXPECT_EQ(g.world.renderables().reducedMotion, c.want) << c.system << " " << (c.stored ? c.stored : "-");
        // The particle density has to move with the flag: below 1 when motion is reduced, and not
        // below it otherwise.
        EXPECT_EQ(g.world.renderables().particleDensity < 1, c.want);
    }
}

TEST(SettingsScreen, LargerTextGrowsTextsAsFarAsTheirRectanglesHoldThem) {
    World w{3};
    art::GameArt::shared().install(w);
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    // Makes a centred text of one line. Wrapping is off so that growth shows as width and not as a
    // second line. The returned reference points to a component of `w` and is valid while that
    // object lives.
    auto label = [&](const char* name, Vec2 size, const char* s) -> Text& {
        GameObject& o = w.create(name, &canvas);
        o.AddComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, size);
        Text& t = o.AddComponent<Text>();
        t.text = s;
        t.fontSize = 40;
        t.font = "ui";
        t.wrap = false;
        return t;
    };
    Text& roomy = label("Roomy", {800, 200}, "Score");
    // 10 % wider than the word at its size: room to grow by a tenth, not by a quarter.
    const float wordWidth = w.renderables().fonts->find("ui")->measure("Score", 40);
    Text& tight = label("Tight", {wordWidth * 1.1f, 60}, "Score");
    // Measures what is really drawn: the text goes into a batch of its own, and the width is the
    // span from the leftmost to the rightmost vertex. The bounds start far outside any position,
    // so the first vertex replaces both.
    auto width = [&](const Text& t) {
        SpriteBatch b;
        b.begin();
        b.text(t, *w.renderables().fonts);
        float lo = 1e9f, hi = -1e9f;
        for (const BatchVertex& v : b.vertices()) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
        return hi - lo;
    };
    w.frame(1.0f / 60);
    const float roomyWidth = width(roomy), tightWidth = width(tight);
    // The scale belongs to the whole interface and the texts' own `fontSize` stays 40. The frame
    // after it lets the change take effect before the widths are measured again.
    w.ui().textScale = SettingsManager::kLargerTextScale;
    w.frame(1.0f / 60);
    EXPECT_NEAR(width(roomy) / roomyWidth, SettingsManager::kLargerTextScale, 0.03f);
    const float grown = width(tight);
    EXPECT_GT(grown, tightWidth * 1.03f) << "as large as it still fits";
    // With growth by a quarter, the limit is 1.25 × 0.97, about 1.21 times the old width. A text
    // held to its rectangle ends near 1.1, between this limit and the 1.03 above.
    EXPECT_LT(grown, tightWidth * SettingsManager::kLargerTextScale * 0.97f) << "held to its rectangle";
}

namespace {

/// The path of the widget the keyboard has selected, or "" for none.
std::string focused(InterfaceSim& sim) {
    const json ui = sim.ui();
    for (auto& [path, o] : ui.items())
        if (o.value("focused", false)) return path;
    return "";
}

// Runs one frame after the key, so that the next `state` reply already shows its effect.
void key(InterfaceSim& sim, const char* k) {
    sim.send({{"cmd", "key"}, {"key", k}});
    sim.frames(1);
}

}  // namespace

TEST(KeyboardNavigation, ArrowsTabAndEnterDriveTheMenusAndStayOnTheScreenInFront) {
    InterfaceSim sim;
    sim.seconds(1);
    EXPECT_EQ(focused(sim), "") << "nothing is shown as selected before a key";
    key(sim, "tab");
    const std::string first = focused(sim);
    // The daily challenge's entry stands above the row of buttons along the bottom edge.
    EXPECT_EQ(first, "Canvas/GameStartUI/StartMenuOptions/DailyButton") << "the first widget in reading order";
    // Tab goes round the start screen's widgets; Shift+Tab comes back.
    std::vector<std::string> ring{first};
    // The limit of ten ends the loop even if Tab does not come round. `ring` then holds each stop
    // once, with the first not repeated at the end.
    for (int i = 0; i < 10; ++i) {
        key(sim, "tab");
        if (focused(sim) == first) break;
        ring.push_back(focused(sim));
    }
    EXPECT_EQ(focused(sim), first) << "round again";
    EXPECT_GE(ring.size(), 5u);
    for (const std::string& p : ring) EXPECT_EQ(p.rfind("Canvas/GameStartUI/", 0), 0u) << p;
    // Going backwards from the first widget wraps to the last one, which is the end of `ring`.
    key(sim, "backtab");
    EXPECT_EQ(focused(sim), ring.back());
    // The arrows: from the mute toggle at the bottom right, left reaches the settings button.
    while (focused(sim) != kMute && sim.events.size() < 100000) key(sim, "tab");
    // One widget lies between the mute toggle and the settings button, so it takes two steps left.
    key(sim, "left");
    key(sim, "left");
    EXPECT_EQ(focused(sim), kStartSettings);
    key(sim, "right");
    key(sim, "right");
    // Two steps right already reach the toggle; the third checks that arrows stop at the edge,
    // whereas Tab goes round.
    key(sim, "right");
    EXPECT_EQ(focused(sim), kMute) << "nothing further right: it stays";
    key(sim, "left");
    key(sim, "left");
    key(sim, "enter");
    ASSERT_TRUE(sim.shows(kSettings)) << "enter presses the selected button";
    // In front now: the keys reach only the settings panel.
    for (int i = 0; i < 12; ++i) {
        key(sim, "tab");
        EXPECT_EQ(focused(sim).rfind(kSettings, 0), 0u) << focused(sim);
    }
    while (focused(sim) != kSettings + "/LargerText/Switch") key(sim, "down");
    key(sim, "enter");
    EXPECT_TRUE(sim.shows(kSettings + "/LargerText/Switch/On"));
    EXPECT_EQ(focused(sim), kSettings + "/LargerText/Switch") << "the press keeps the selection";
    // A tap takes over from the keys: no frame shows.
    sim.press(kSettings + "/CloseButton");
    EXPECT_EQ(focused(sim), "");
}

TEST(Languages, GermanIsCompleteAndTheSystemsLanguagePicksTheTable) {
    Texts::use("de");
    for (const std::string& en : Texts::english()) {
        // Addresses are compared, not texts: without an entry `tr` hands back the very string it
        // was given. A word spelled the same in both languages still passes, as its table entry is
        // another object.
        EXPECT_NE(&Texts::tr(en), &en) << "no German for \"" << en << "\"";
        EXPECT_FALSE(Texts::tr(en).empty()) << en;
    }
    Texts::use("en");
    for (const std::string& en : Texts::english()) EXPECT_EQ(Texts::tr(en), en) << "English is the key itself";
    struct Case {
        const char* system;
        const char* code;
    } cases[] = {{"de-DE", "de"}, {"de_AT.UTF-8", "de"}, {"DE", "de"}, {"en-GB", "en"}, {"fr-FR", "en"}, {"", "en"}, {"C", "en"}};
    // Region, encoding and letter case do not matter, so "de_AT.UTF-8" gives "de". A language
    // without a table, such as "fr-FR", gives "en", as does an empty name.
    for (const Case& c : cases) EXPECT_EQ(Texts::match(c.system), c.code) << c.system;
}

TEST(Languages, TheSystemsLanguageChoosesTheTextsUntilThePlayerPicksOne) {
    struct Case {
        const char* system;
        const char* stored;  // the stored settings, or null
        const char* pauseTitle;
    } cases[] = {{"de-DE", nullptr, "Pause"}, {"fr-FR", nullptr, "Paused"}, {"de-DE", R"({"language":"en"})", "Paused"},
                 {"en-US", R"({"language":"de"})", "Pause"}};
    for (const Case& c : cases) {
        GameWorld g(false);
        // Set before `start`, like the stored choice below, so that the interface is built with
        // the right language.
        g.platform.language = c.system;
        if (c.stored) g.store.set(PlayerSettings::kKey, c.stored);
        g.start();
        g.step();
        // The title is looked up in the object tree, so the pause screen need not be open. "Pause"
        // is the German title and "Paused" the English one, which tells the two tables apart.
        GameObject* title = g.world.findPath("Canvas/GamePauseUI/PausePanel/Header/Title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->GetComponent<Text>()->text, c.pauseTitle) << c.system << " " << (c.stored ? c.stored : "-");
    }
    // The last case leaves German in use, and later tests in the same process would read German
    // texts.
    Texts::use("en");
}

TEST(Languages, TheSwitchInTheSettingsChangesEveryTextAtOnceAndIsKept) {
    TempDir dir;
    SimOptions o;
    o.storePath = dir.file("store.json");
    const std::string hint = "Canvas/GameStartUI/StartMenuOptions/StartHint";
    {
        InterfaceSim sim(o);
        sim.seconds(1);
        EXPECT_EQ(sim.text(hint), "Slice the fruit to play");
        sim.press(kStartSettings);
        EXPECT_EQ(sim.text(kSettings + "/Language/Next/Label"), "English");
        // One press moves on to the next language, and with two of them a second press returns to
        // the first.
        sim.press(kSettings + "/Language/Next");
        EXPECT_EQ(sim.text(kSettings + "/Language/Next/Label"), "Deutsch");
        EXPECT_EQ(sim.text(kSettings + "/Header/Title"), "Einstellungen");
        EXPECT_EQ(sim.text(kSettings + "/LargerText/Label"), "Größere Schrift");
        EXPECT_EQ(sim.text(kSettings + "/Vibration/Switch/On/Label"), "An");
        // This text belongs to the start screen behind the settings, so the change reaches beyond
        // the panel in front.
        EXPECT_EQ(sim.text(hint), "Schneide die Frucht, um zu spielen");
        sim.press(kSettings + "/CloseButton");
        sim.back();  // the exit question, in German; the log stays English
        sim.frames(1);
        EXPECT_EQ(sim.text(paths::kPopUpPanel + "/PopUpText"), "Möchtest du das Spiel wirklich beenden?");
        EXPECT_EQ(sim.text(paths::kPopUpPanel + "/PopUpButtons/YesButton/Label"), "Ja");
        EXPECT_EQ(sim.logged("On home screen, show exit pop up"), 1);
        sim.send({{"cmd", "quit"}});
    }
    // Opens the same store file without choosing a language, so German here can come just from the
    // stored choice.
    InterfaceSim again(o);
    again.seconds(1);
    EXPECT_EQ(again.text(hint), "Schneide die Frucht, um zu spielen") << "kept across launches";
    again.chooseMode(0);
    again.seconds(4);
    again.press(paths::kPauseButton);
    EXPECT_EQ(again.text(paths::kPause + "/PausePanel/Header/Title"), "Pause");
    EXPECT_EQ(again.text(paths::kPauseButtons + "/ResumeButton/Label"), "Weiter");
    // The pause menu stays underneath, so its title and button can be checked after the switch
    // without reopening it.
    again.press(paths::kPause + "/PausePanel/SettingsButton");
    again.press(kSettings + "/Language/Next");  // back to English: the texts are the game's own again
    EXPECT_EQ(again.text(paths::kPause + "/PausePanel/Header/Title"), "Paused");
    EXPECT_EQ(again.text(paths::kPauseButtons + "/ResumeButton/Label"), "Resume");
    EXPECT_EQ(again.text(kSettings + "/Header/Title"), "Settings");
}
