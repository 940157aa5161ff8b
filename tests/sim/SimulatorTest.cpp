/*
 * Runs a Simulator inside the test process, sends it one JSON command line at a time and checks
 * the replies, in places against the world behind them. makeSim turns options, by default those of
 * the Demo scene, into a simulator; ok and reply then send a line and give the answer back as
 * json, reply being used where a refusal is expected or possible. A touch waits for a frame, so a
 * step comes between it and the state that shows it. Frames and objects carry over between
 * commands, so their order within a test matters.
 */
#include "sim/Simulator.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"
#include "app/Scenes.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/Services.hpp"
#include "sim/SimOptions.hpp"

using namespace zest;
using nlohmann::json;
using zest::testing::TempDir;
using zest::testing::eventsOfType;
using zest::testing::ok;
using zest::testing::reply;

namespace {

SimOptions demoOptions() {
    SimOptions o;
    o.scene = "Demo";
    o.toolScenes = registerToolScenes;
    return o;
}

// create answers a refusal with a null pointer and a text in error; the check prints that text but
// does not end the test.
std::unique_ptr<Simulator> makeSim(SimOptions o = demoOptions()) {
    std::string error;
    auto sim = Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

}  // namespace

TEST(Simulator, StepsTouchesAndSwipesTheDemoScene) {
    auto sim = makeSim();
    json s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(s["frame"], 0);
    EXPECT_EQ(s["scene"], "Demo");
    EXPECT_EQ(s["time"], 0.0);
    EXPECT_EQ(s["timeScale"], 1.0);
    EXPECT_EQ(s["ad"], nullptr) << "no ad on screen";
    ASSERT_TRUE(s["controllers"].contains("DemoController")) << s.dump();
    EXPECT_EQ(s["controllers"]["DemoController"]["touchesBegan"], 0);
    // The user is the record stored under "saveData", shown as null while there is none; the empty
    // store is an empty object.
    EXPECT_EQ(s["user"], nullptr);
    EXPECT_EQ(s["store"], json::object());

    EXPECT_EQ(ok(*sim, R"({"cmd":"step","frames":30})")["frame"], 30);
    EXPECT_EQ(ok(*sim, R"({"cmd":"step","seconds":0.5})")["frame"], 60) << "60 frames per second";
    s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_DOUBLE_EQ(s["time"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(s["realTime"].get<double>(), 1.0);

    // A touch waits for the next frame; world positions go through the camera.
    ok(*sim, R"({"cmd":"touch","phase":"began","x":1.5,"y":-2,"finger":1})");
    EXPECT_EQ(sim->world().input.touchCount(), 0);
    ok(*sim, R"({"cmd":"step","frames":1})");
    s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(s["controllers"]["DemoController"]["touchesBegan"], 1);
    EXPECT_NEAR(s["controllers"]["DemoController"]["lastTouch"][0].get<double>(), 1.5, 1e-4);
    EXPECT_NEAR(s["controllers"]["DemoController"]["lastTouch"][1].get<double>(), -2.0, 1e-4);
    // 960, 540 is the middle of a 1920 x 1080 screen, which the camera at rest shows as world 0,
    // 0.
    ok(*sim, R"({"cmd":"touch","phase":"ended","x":960,"y":540,"finger":1,"space":"screen"})");
    ok(*sim, R"({"cmd":"step","frames":1})");
    s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(s["controllers"]["DemoController"]["touchesEnded"], 1);
    EXPECT_NEAR(s["controllers"]["DemoController"]["lastTouch"][0].get<double>(), 0.0, 1e-4) << "screen centre";

    // A swipe presses, moves over its frames and releases: frames + 2 frames in all.
    json r = ok(*sim, R"({"cmd":"swipe","from":[-3,0],"to":[3,1],"frames":6})");
    // 62 frames so far: 30 + 30 by the steps and one for each touch. The swipe adds 1 + 6 + 1.
    EXPECT_EQ(r["frame"], 62 + 8);
    s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(s["controllers"]["DemoController"]["touchesBegan"], 2);
    EXPECT_EQ(s["controllers"]["DemoController"]["touchesEnded"], 2);
    EXPECT_NEAR(s["controllers"]["DemoController"]["lastTouch"][0].get<double>(), 3.0, 1e-4);

    ok(*sim, R"({"cmd":"key","key":"back"})");
    ok(*sim, R"({"cmd":"focus","value":false})");
    ok(*sim, R"({"cmd":"step","frames":1})");
    s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(s["controllers"]["DemoController"]["backPresses"], 1);
    EXPECT_EQ(s["controllers"]["DemoController"]["hasFocus"], false);
}

TEST(Simulator, TaggedObjectsAreListedWithAnIdThatSliceTakes) {
    auto sim = makeSim();
    json s = ok(*sim, R"({"cmd":"state"})");
    // Points into s, so s must not be changed while ball is in use.
    const json* ball = nullptr;
    for (auto& o : s["objects"])
        if (o["name"] == "Ball") ball = &o;
    ASSERT_TRUE(ball) << s.dump();
    EXPECT_EQ((*ball)["tag"], "ball");
    for (const char* k : {"id", "x", "y", "vx", "vy"}) EXPECT_TRUE(ball->contains(k)) << k;

    EXPECT_EQ((*ball)["role"], "ball") << "what the object's behaviours add";

    // dump puts the id back into the command exactly as the state gave it.
    json r = ok(*sim, R"({"cmd":"slice","id":)" + (*ball)["id"].dump() + R"(,"frames":4})");
    EXPECT_EQ(r["name"], "Ball");
    EXPECT_EQ(r["frame"], 6) << "press, the frames, release";
}

namespace {

// Returns a reference into the state it is given. When that is a temporary reply, the result holds
// only to the end of the expression, so read from it at once.
const json& controller(const json& state) { return state["controllers"]["DemoController"]; }

// Gives the first object of that name, or null when the state lists none, as while a cut ball is
// away. The pointer goes into the state passed in, which has to outlive it.
const json* objectNamed(const json& state, const std::string& name) {
    for (auto& o : state["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

}  // namespace

TEST(Simulator, SliceFollowsAFlyingObjectWhereASwipeAtItsStartMisses) {
    // The same seed throws the same ball in both runs.
    auto follow = makeSim();
    auto fixed = makeSim();
    // Twelve frames put the ball in the air in both runs before they part.
    for (auto* sim : {follow.get(), fixed.get()}) ok(*sim, R"({"cmd":"step","frames":12})");
    json s = ok(*fixed, R"({"cmd":"state"})");
    const json* ball = objectNamed(s, "Ball");
    ASSERT_TRUE(ball);
    EXPECT_GT((*ball)["vy"].get<double>(), 5.0) << "the ball is flying up";
    EXPECT_EQ(s, ok(*follow, R"({"cmd":"state"})"));

    // Copies of the position, taken before s is assigned again and ball no longer points to
    // anything valid.
    double x = (*ball)["x"], y = (*ball)["y"];
    // A level stroke three units wide over 30 frames reaches the ball's old place after about a
    // quarter of a second. At 5 units per second the ball would by then be some 1.25 units away,
    // less whatever slows it.
    ok(*fixed, R"({"cmd":"swipe","from":[)" + std::to_string(x - 1.5) + "," + std::to_string(y) + "],\"to\":[" +
                   std::to_string(x + 1.5) + "," + std::to_string(y) + R"(],"frames":30})");
    EXPECT_EQ(controller(ok(*fixed, R"({"cmd":"state"})"))["slices"], 0);

    // The same 30 frames as the swipe, but aimed at where the ball is as it flies.
    ok(*follow, R"({"cmd":"slice","name":"Ball","frames":30})");
    s = ok(*follow, R"({"cmd":"state"})");
    EXPECT_EQ(controller(s)["slices"], 1);
    EXPECT_FALSE(objectNamed(s, "Ball")) << "the cut ball is gone for a moment";
    EXPECT_EQ(reply(*follow, R"({"cmd":"slice","name":"Ball"})")["error"], "slice: no active object named \"Ball\"");
}

TEST(Simulator, BadCommandsAreAnsweredAndTheRunGoesOn) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Each error is the start of the expected text, so "ad: " accepts whatever wording follows it.
    // The limits on seconds fit the one on frames: 166666 x 60 = 9999960, while one second more
    // would be 10000020 and pass 10000000.
    const Case cases[] = {
        {"{\"cmd\":\"step\",", "malformed line: not valid JSON"},
        {"[1,2]", "malformed line: a command is a JSON object, not an array"},
        {"{\"frames\":3}", "missing field \"cmd\""},
        {"{\"cmd\":7}", "field \"cmd\" must be a string, not a number"},
        {"{\"cmd\":\"jump\"}", "unknown command \"jump\""},
        {"{\"cmd\":\"step\"}", "step: give either \"frames\" or \"seconds\""},
        {"{\"cmd\":\"step\",\"frames\":\"3\"}", "step: field \"frames\" must be a whole number, not a string"},
        {"{\"cmd\":\"step\",\"frames\":1.5}", "step: field \"frames\" must be a whole number, not a number with a fraction"},
        {"{\"cmd\":\"step\",\"frames\":-1}", "step: field \"frames\" must be from 0 to 10000000"},
        {"{\"cmd\":\"step\",\"frame\":3}", "step: unknown field \"frame\""},
        {"{\"cmd\":\"step\",\"seconds\":-2}", "step: field \"seconds\" must be from 0 to 166666"},
        {"{\"cmd\":\"autoplay\",\"frames\":1,\"seconds\":1}", "autoplay: give either \"frames\" or \"seconds\""},
        {"{\"cmd\":\"autoplay\",\"seconds\":200000}", "autoplay: field \"seconds\" must be from 0 to 166666"},
        {"{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":1}", "touch: missing field \"y\""},
        {"{\"cmd\":\"touch\",\"phase\":\"tap\",\"x\":1,\"y\":1}",
         "touch: field \"phase\" must be one of began|moved|stationary|ended|canceled, not \"tap\""},
        {"{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":1,\"y\":1,\"space\":\"moon\"}",
         "touch: field \"space\" must be one of world|screen, not \"moon\""},
        {"{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":null,\"y\":1}", "touch: field \"x\" must be a number, not null"},
        {"{\"cmd\":\"swipe\",\"from\":[0],\"to\":[1,1]}", "swipe: field \"from\" must be an array of two numbers [x, y], not an array"},
        {"{\"cmd\":\"swipe\",\"from\":[0,0],\"to\":[1,1],\"frames\":0}", "swipe: field \"frames\" must be from 1 to 100000"},
        {"{\"cmd\":\"slice\",\"name\":\"Nobody\"}", "slice: no active object named \"Nobody\""},
        {"{\"cmd\":\"slice\",\"id\":12345}", "slice: no active object with id 12345"},
        {"{\"cmd\":\"slice\"}", "slice: give either \"name\" or \"id\""},
        {"{\"cmd\":\"key\",\"key\":\"home\"}", "key: field \"key\" must be one of back|up|down|left|right|tab|backtab|enter, not \"home\""},
        {"{\"cmd\":\"focus\",\"value\":\"no\"}", "focus: field \"value\" must be true or false, not a string"},
        {"{\"cmd\":\"press\",\"path\":\"Canvas/Nothing\"}", "press: no object at \"Canvas/Nothing\""},
        {"{\"cmd\":\"press\"}", "press: missing field \"path\""},
        {"{\"cmd\":\"ad\",\"event\":\"watched\"}", "ad: "},
        {"{\"cmd\":\"state\",\"verbose\":true}", "state: unknown field \"verbose\""},
    };
    // One simulator answers every case, so a refusal also has to leave it able to take the next
    // line.
    auto sim = makeSim();
    for (const Case& c : cases) {
        json r = reply(*sim, c.line);
        EXPECT_EQ(r["ok"], false) << c.line;
        // Fatal, because reading the error as a string below would throw for another type.
        ASSERT_TRUE(r["error"].is_string()) << c.line;
        EXPECT_EQ(r["error"].get<std::string>().rfind(c.error, 0), 0u) << c.line << " -> " << r["error"];
        EXPECT_EQ(r["frame"], 0) << "a refused command runs nothing: " << c.line;
        EXPECT_TRUE(r["events"].is_array());
    }
    EXPECT_EQ(ok(*sim, R"({"cmd":"step","frames":2})")["frame"], 2);
}

TEST(Simulator, PlatformCallsOfTheGameBecomeEvents) {
    auto sim = makeSim();
    Platform& p = *sim->world().platform;
    // Called on the platform directly, as game code would, between commands; the events are kept
    // until the next reply carries them.
    p.store->set("saveData", R"({"coins":400,"bladeInUse":0})");
    p.vibration->vibrate(250);
    sim->world().log.line("plain line");
    sim->world().log.error("bad line");
    json r = ok(*sim, R"({"cmd":"state"})");
    auto store = eventsOfType(r, "store");
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store[0]["key"], "saveData");
    auto vibrate = eventsOfType(r, "vibrate");
    ASSERT_EQ(vibrate.size(), 1u);
    EXPECT_EQ(vibrate[0]["ms"], 250);
    auto logs = eventsOfType(r, "log");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], (json{{"type", "log"}, {"text", "plain line"}, {"error", false}}));
    EXPECT_EQ(logs[1], (json{{"type", "log"}, {"text", "bad line"}, {"error", true}}));
    // The same record seen twice: user is the stored text parsed as JSON, store keeps it as the
    // raw string.
    EXPECT_EQ(r["user"], (json{{"coins", 400}, {"bladeInUse", 0}}));
    EXPECT_EQ(r["store"]["saveData"], R"({"coins":400,"bladeInUse":0})");

    EXPECT_TRUE(ok(*sim, R"({"cmd":"state"})")["events"].empty()) << "events are reported once";
    p.store->set("saveData", "not json");
    EXPECT_EQ(ok(*sim, R"({"cmd":"state"})")["user"], nullptr) << "an unreadable record shows as null";
}

TEST(Simulator, AFileStoreIsFlushedOnQuitAndACorruptOneIsReported) {
    TempDir dir;
    dir.write("save.json", "{broken");
    SimOptions o = demoOptions();
    o.storePath = dir.file("save.json");
    {
        // The block ends this simulator before the second one below opens the same file.
        auto sim = makeSim(o);
        json r = ok(*sim, R"({"cmd":"state"})");
        auto logs = eventsOfType(r, "log");
        ASSERT_EQ(logs.size(), 1u) << r.dump();
        EXPECT_EQ(logs[0]["error"], true);
        EXPECT_NE(logs[0]["text"].get<std::string>().find("kept it as " + dir.file("save.json.corrupt-1")),
                  std::string::npos);
        sim->world().platform->store->set("best", "12");
        // The broken file has been moved aside and set alone writes nothing, so there is no
        // save.json until quit.
        EXPECT_FALSE(dir.exists("save.json"));
        ok(*sim, R"({"cmd":"quit"})");
        EXPECT_TRUE(sim->quitRequested());
        EXPECT_TRUE(dir.exists("save.json")) << "quit flushes the store";
    }
    auto sim = makeSim(o);
    // A new simulator reads the flushed file back: the new value is there and nothing from the
    // broken text.
    EXPECT_EQ(ok(*sim, R"({"cmd":"state"})")["store"], (json{{"best", "12"}}));
}

TEST(Simulator, OptionsThatCannotBeUsedAreRefused) {
    TempDir dir;
    dir.write("bad.json", "[1]");
    struct Case {
        SimOptions options;
        const char* error;
    };
    SimOptions scene, settings, services, noServices;
    scene.scene = "Nowhere";
    settings.settingsPath = dir.file("missing.json");
    // The file is readable JSON but an array, so it is refused for its content, unlike the missing
    // file of the next line.
    services.servicesPath = dir.file("bad.json");
    noServices.servicesPath = dir.file("missing.json");
    const Case cases[] = {
        {scene, "unknown scene \"Nowhere\""},
        {settings, "cannot read settings file"},
        {services, "bad.json"},
        {noServices, "cannot read services scenario"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Simulator::create(c.options, error));
        // Looks for a part of the text, since the full one may hold the temporary directory's
        // path.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SimOptions, ReadsTheCommandLine) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(SimOptions::parse({"--seed", "42", "--store", "s.json", "--clock", "2024-01-01T00:00:00Z", "--width",
                                   "2400", "--height", "1080", "--scene", "Demo", "--script", "x.jsonl"},
                                  o, error))
        << error;
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.storePath, "s.json");
    EXPECT_EQ(o.width, 2400);
    EXPECT_EQ(o.scene, "Demo");
    EXPECT_EQ(o.scriptPath, "x.jsonl");

    // Some flags are bad by value, some by a missing one: "12px" starts with a number but has to
    // be refused as a whole, and 0 is a number but no width.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed", "many"}, {"--seed"}, {"--width", "0"}, {"--height", "12px"},
        {"--clock", "yesterday"}, {"--store", ""}, {"--fast"}, {"stray"},
    };
    for (auto& args : bad) {
        // New options and a new error for each case, so an earlier message cannot satisfy the
        // check.
        SimOptions b;
        std::string e;
        EXPECT_FALSE(SimOptions::parse(args, b, e)) << args[0];
        EXPECT_FALSE(e.empty());
    }
}

TEST(Simulator, TheSameSeedAndCommandsPlayTheSameGame) {
    auto play = [](uint64_t seed) {
        SimOptions o = demoOptions();
        o.seed = seed;
        auto sim = makeSim(o);
        for (int i = 0; i < 5; ++i) {
            ok(*sim, R"({"cmd":"step","frames":40})");
            // reply and not ok: the ball may be away after a cut, and a refusal is as repeatable
            // as a hit.
            reply(*sim, R"({"cmd":"slice","name":"Ball","frames":6})");
        }
        return ok(*sim, R"({"cmd":"state"})");
    };
    json a = play(11);
    EXPECT_EQ(a, play(11));
    EXPECT_NE(a["objects"], play(12)["objects"]) << "another seed throws differently";
    // Makes sure the game got past its first throw, so the equal states above cover later throws
    // too.
    EXPECT_GT(controller(a)["throws"].get<int>(), 1);
}

TEST(Simulator, PressRunsAButtonAsATapDoes) {
    auto sim = makeSim();
    ok(*sim, R"({"cmd":"step","frames":1})");
    EXPECT_EQ(controller(ok(*sim, R"({"cmd":"state"})"))["throws"], 1) << "the first throw at start";

    ok(*sim, R"({"cmd":"press","path":"Canvas/Panel/ThrowButton"})");
    EXPECT_EQ(controller(ok(*sim, R"({"cmd":"state"})"))["throws"], 2) << "the press runs at once";

    // A tap on the same button, in screen pixels, takes the same way.
    GameObject* button = sim->world().findPath("Canvas/Panel/ThrowButton");
    ASSERT_TRUE(button);
    // The centre is taken in pixels, so the touch must say so with "space":"screen"; it would
    // otherwise be read as a world position.
    Vec2 c = button->GetComponent<RectTransform>()->screenRect().center();
    std::string at = R"(,"x":)" + std::to_string(c.x) + R"(,"y":)" + std::to_string(c.y) + R"(,"space":"screen"})";
    ok(*sim, R"({"cmd":"touch","phase":"began")" + at);
    // A frame with the finger down between press and release, so that they reach the button one
    // after the other.
    ok(*sim, R"({"cmd":"step","frames":1})");
    ok(*sim, R"({"cmd":"touch","phase":"ended")" + at);
    ok(*sim, R"({"cmd":"step","frames":1})");
    json s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(controller(s)["throws"], 3);
    EXPECT_EQ(controller(s)["slices"], 0) << "a press on the interface is no cut";
    EXPECT_EQ(s["ui"]["Canvas/Panel/Counts"]["text"], "Throws 3   Slices 0");
    EXPECT_EQ(s["ui"]["Canvas/Panel/ThrowButton/Label"]["text"], "Throw");
    EXPECT_EQ(s["ui"]["Canvas/Panel/ThrowButton"]["interactable"], true);

    // Each change is made just before its press and stays in force for the cases after it, so
    // their order matters. In the last one the button is still not interactable as well, and "not
    // active" is the error reported: activity is checked first.
    struct Case {
        std::function<void()> change;
        const char* path;
        const char* error;
    };
    World& w = sim->world();
    const Case refused[] = {
        {[] {}, "Canvas/Panel/Nothing", "press: no object at \"Canvas/Panel/Nothing\""},
        {[] {}, "Canvas/Panel/Counts", "press: Canvas/Panel/Counts has no button, toggle or scroll bar"},
        {[&] { button->GetComponent<Button>()->interactable = false; }, "Canvas/Panel/ThrowButton",
         "press: Canvas/Panel/ThrowButton is not interactable"},
        {[&] { w.findPath("Canvas/Panel")->SetActive(false); }, "Canvas/Panel/ThrowButton",
         "press: Canvas/Panel/ThrowButton is not active"},
    };
    for (const Case& c : refused) {
        c.change();
        EXPECT_EQ(reply(*sim, R"({"cmd":"press","path":")" + std::string(c.path) + "\"}")["error"], c.error);
    }
    s = ok(*sim, R"({"cmd":"state"})");
    EXPECT_EQ(controller(s)["throws"], 3) << "a refused press runs nothing";
    EXPECT_FALSE(s["ui"].contains("Canvas/Panel/ThrowButton")) << "inactive interface objects are not listed";
    EXPECT_TRUE(s["ui"].contains("Canvas"));
}

TEST(Simulator, AStoreThatCannotBeFlushedMakesQuitFail) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "gone");
    SimOptions o = demoOptions();
    o.storePath = dir.file("gone/save.json");
    auto sim = makeSim(o);
    sim->world().platform->store->set("best", "3");
    // Removed only after the simulator has opened its store there, so the failure comes at the
    // flush and not at creation.
    std::filesystem::remove_all(dir.path() / "gone");  // the store's lock file with it
    json r = reply(*sim, R"({"cmd":"quit"})");
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["error"], "quit: the store could not be flushed");
    auto logs = eventsOfType(r, "log");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back()["error"], true);
    // A failed flush does not hold the run open: quit counts as requested even though its reply is
    // not ok.
    EXPECT_TRUE(sim->quitRequested());
    EXPECT_FALSE(sim->finish()) << "the end of the run reports it too (exit code 1)";
}

TEST(Simulator, TheAdCommandDrivesTheSimulatedNetworks) {
    TempDir dir;
    // With a manual result a load finishes when an ad command says so and not by itself after some
    // frames.
    dir.write("services.json", R"({"secondAds": {"load": {"result": "manual"}}})");
    SimOptions o = demoOptions();
    o.servicesPath = dir.file("services.json");
    auto sim = makeSim(o);
    services::SecondAdNetwork& ads = *sim->world().platform->services->secondAds;
    services::SecondAdRewarded* rewarded = ads.loadRewarded("unit-r");
    // Collects the actions over two replies, so the order load, then loaded, is checked across
    // commands.
    std::vector<std::string> actions;
    for (auto& e : eventsOfType(ok(*sim, R"({"cmd":"step","frames":5})"), "ad")) actions.push_back(e["action"]);
    EXPECT_FALSE(rewarded->isLoaded()) << "a manual load waits for the command";
    for (auto& e : eventsOfType(ok(*sim, R"({"cmd":"ad","event":"loaded"})"), "ad")) actions.push_back(e["action"]);
    EXPECT_EQ(actions, (std::vector<std::string>{"load", "loaded"}));
    EXPECT_TRUE(rewarded->isLoaded());

    // The optional tells a callback that never ran from one that reported false. The lambda holds
    // it by reference and runs in a later command, so it has to outlive the showing.
    std::optional<bool> earned;
    ads.showRewarded([&](bool e) { earned = e; });
    EXPECT_EQ(ok(*sim, R"({"cmd":"state"})")["ad"], "rewarded");
    ok(*sim, R"({"cmd":"ad","event":"watched"})");
    ok(*sim, R"({"cmd":"step","frames":2})");
    EXPECT_EQ(earned, true);
    EXPECT_EQ(ok(*sim, R"({"cmd":"state"})")["ad"], nullptr);
    EXPECT_EQ(reply(*sim, R"({"cmd":"ad","event":"watched"})")["ok"], false) << "no ad is showing any more";
}
