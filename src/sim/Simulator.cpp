/*
 * Runs the game without a screen and drives it by JSON commands, one line in and one line out.
 * Simulator::create builds the store, services, clock and other platform parts from the options,
 * then the App on top of them. For each line, handle checks the fields, runs the matching command
 * method, and answers with the frame number and the trace events gathered since the last reply.
 * Commands that play time go through step, which advances the App in fixed frames. A command that
 * cannot run throws, and handle turns that into an error reply.
 */
#include "sim/Simulator.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Behaviour.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "ads/AdManager.hpp"
#include "game/GameRecorder.hpp"
#include "platform/Platform.hpp"
#include "platform/posix/FileStore.hpp"
#include "platform/headless/FixedClock.hpp"
#include "platform/headless/HeadlessAudioSink.hpp"
#include "platform/headless/MemoryStore.hpp"
#include "platform/headless/NullGpu.hpp"
#include "platform/headless/NullVibration.hpp"
#include "platform/posix/SystemClock.hpp"
#include "platform/headless/OfflineHttp.hpp"
#include "platform/services/offline/OfflineServices.hpp"
#include "platform/services/online/OnlineServices.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"
#include "app/App.hpp"
#include "game/GameModemanager.hpp"
#include "sim/Autoplayer.hpp"
#include "sim/JsonForm.hpp"
#include "sim/RecordedGame.hpp"
#include "sim/SimOptions.hpp"
#include "sim/StateSnapshot.hpp"
#include "sim/TraceLogSink.hpp"
#include "sim/TracingStore.hpp"
#include "sim/TracingVibration.hpp"
#include "platform/JsonNesting.hpp"
#include "platform/TextFile.hpp"

namespace zest {

using Json = nlohmann::ordered_json;
using sim::clean;
using sim::forEachActive;
using sim::micro;
using sim::objectIdOf;
using sim::protocolId;

namespace {

/// A command that cannot run: the reply says why and the run goes on.
struct CommandError {
    // Becomes the reply's "error". It must not be empty, because handle takes an empty error as
    // success.
    std::string message;
};

// Call it only from code that runs inside handle's try block, which is where CommandError is
// caught. Being noreturn, it lets functions such as choice end without a return.
[[noreturn]] void fail(std::string message) { throw CommandError{std::move(message)}; }

// Words for error messages. Signed and unsigned whole numbers share the default case.
const char* typeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a number with a fraction";
        default: return "a number";
    }
}

// [SECTION] command fields

/// The fields of one command: each read checks presence and type and names the field in its error.
/// Fields the command does not know are an error too, so a mistyped name is never silently ignored.
class Fields {
public:
    // Checking happens in the constructor, so an unknown field is refused before the command
    // changes anything: {"cmd":"step","frame":5} fails with step: unknown field "frame". The JSON
    // is held by reference and must outlive this object.
    Fields(const Json& j, std::string_view cmd, std::initializer_list<const char*> allowed) : j_(j), cmd_(cmd) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "cmd") continue;
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) fail(cmd_ + ": unknown field \"" + it.key() + "\"");
        }
    }
    // True for a field that is present but null. The readers then report a wrong type instead of
    // using their fallback.
    bool has(const char* key) const { return j_.contains(key); }

    // Without a fallback the field is required. find returns null only when a fallback was given,
    // so the dereference has a value. The range applies to the value read, not to the fallback.
    int64_t integer(const char* key, std::optional<int64_t> fallback, int64_t lo, int64_t hi) const {
        const Json* v = find(key, fallback.has_value());
        if (!v) return *fallback;
        // A number written with a fraction is refused even when it is whole, such as 10.0, because
        // the parser stores it as floating point.
        if (!v->is_number_integer()) wrongType(key, "a whole number", *v);
        // A value above INT64_MAX is clamped instead of converted, which could wrap:
        // 18446744073709551615 would become -1. Clamped, it fails the upper limit of the callers
        // here.
        int64_t n = v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : v->get<int64_t>();
        if (n < lo || n > hi)
            fail(cmd_ + ": field \"" + key + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return n;
    }
    // For ids that may use all 64 bits. The parser stores a negative number as signed, so it is
    // refused here.
    uint64_t unsignedInteger(const char* key) const {
        const Json* v = find(key, false);
        if (!v->is_number_unsigned()) wrongType(key, "a whole number from 0 up", *v);
        return v->get<uint64_t>();
    }
    double number(const char* key, std::optional<double> fallback = std::nullopt) const {
        const Json* v = find(key, fallback.has_value());
        if (!v) return *fallback;
        if (!v->is_number()) wrongType(key, "a number", *v);
        return v->get<double>();
    }
    bool boolean(const char* key) const {
        const Json* v = find(key, false);
        if (!v->is_boolean()) wrongType(key, "true or false", *v);
        return v->get<bool>();
    }
    std::string text(const char* key, std::optional<std::string> fallback = std::nullopt) const {
        const Json* v = find(key, fallback.has_value());
        if (!v) return *fallback;
        if (!v->is_string()) wrongType(key, "a string", *v);
        return v->get<std::string>();
    }
    /// One of the given words.
    std::string choice(const char* key, std::initializer_list<const char*> words, const char* fallback = nullptr) const {
        // A fallback goes through the same loop as a given value, so it must be one of the words
        // as well. The list for the error message grows with each word that does not match and is
        // complete when the loop ends.
        std::string s = fallback ? text(key, std::string(fallback)) : text(key);
        std::string list;
        for (const char* w : words) {
            if (s == w) return s;
            list += list.empty() ? "" : "|";
            list += w;
        }
        fail(cmd_ + ": field \"" + key + "\" must be one of " + list + ", not \"" + s + "\"");
    }
    Vec2 point(const char* key) const {
        const Json* v = find(key, false);
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            wrongType(key, "an array of two numbers [x, y]", *v);
        return {(*v)[0].get<float>(), (*v)[1].get<float>()};
    }
    /// A length of play given as "frames" or as "seconds" (one of them), in frames at 60 a second.
    int64_t frames() const {
        // Equal answers mean both or neither were given, and both cases are errors.
        if (has("frames") == has("seconds")) fail(cmd_ + ": give either \"frames\" or \"seconds\"");
        if (has("frames")) return integer("frames", std::nullopt, 0, 10'000'000);
        double s = number("seconds");
        if (!(s >= 0 && s <= 10'000'000 / 60.0)) fail(cmd_ + ": field \"seconds\" must be from 0 to 166666");
        // Rounded to the nearest frame: 0.5 seconds gives 30 frames, 0.01 gives 1 and 0.008 gives
        // 0.
        return std::llround(s * 60.0);
    }
    const std::string& command() const { return cmd_; }

private:
    // Returns a pointer into the command's JSON. Null means an optional field is absent; a
    // required one that is absent throws instead.
    const Json* find(const char* key, bool optional) const {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (optional) return nullptr;
            fail(cmd_ + ": missing field \"" + key + "\"");
        }
        return &*it;
    }
    [[noreturn]] void wrongType(const char* key, const char* expected, const Json& got) const {
        fail(cmd_ + ": field \"" + key + "\" must be " + expected + ", not " + typeName(got));
    }
    const Json& j_;
    std::string cmd_;
};

// [SECTION] state snapshot

Json eventJson(const TraceEvent& e) {
    // Fields follow "type" in the order in which the event holds them, since ordered_json keeps
    // insertion order.
    Json j = Json::object();
    j["type"] = e.type;
    for (const TraceField& f : e.fields) {
        switch (f.kind) {
            case TraceField::Kind::Bool: j[f.key] = f.b; break;
            case TraceField::Kind::Int: j[f.key] = f.i; break;
            case TraceField::Kind::Number: j[f.key] = clean(f.d); break;
            case TraceField::Kind::Text: j[f.key] = f.s; break;
        }
    }
    return j;
}

}  // namespace

// [SECTION] the simulator

struct Simulator::Impl {
    // Members are destroyed in reverse order of declaration, so what others point to comes first:
    // the log before the stores, each base before its tracing wrapper, the clock before the
    // services. Keep this order when adding a member.
    TraceLogSink log;
    std::unique_ptr<KeyValueStore> baseStore;
    std::unique_ptr<TracingStore> store;
    NullVibration noVibration;
    TracingVibration vibration{noVibration};
    std::unique_ptr<Clock> clock;
    HeadlessAudioSink audio;
    NullGpu gpu;
    OfflineHttp noNetwork;  // never asked: without a server the services never reach the network
    std::unique_ptr<services::ServiceSet> services;
    Platform platform;
    std::unique_ptr<App> app;  // goes first, while everything it uses still exists
    // Null while create runs and set as its last step. The autoplayer needs it because it works on
    // the public Simulator.
    Simulator* self = nullptr;
    std::unique_ptr<Autoplayer> autoplayer;  // made by the first "autoplay"
    uint64_t seed = 1;
    double skill = 0.8;
    // This, the skill and goesHome keep their values between "autoplay" commands; a command
    // changes only the ones it names.
    int mode = -1;
    bool goesHome = true;  // the autoplayer goes home now and then
    // The store's contents as a JSON object, taken before the App is built. runSimulator puts it
    // in a recording's header.
    std::string initialStore = "{}";
    TextFileWriter traceFile;         // --trace: every event, with the frame it came in
    std::vector<TraceEvent> pending;  // events collected for the next reply
    bool quit = false;
    // Together with flushed this makes finish do its work once and return the same result
    // afterwards.
    bool finished = false;
    bool flushed = true;

    // The autoplayer refers to the Simulator and its App, so it goes before the App. The services
    // outlive the App and were given its world's trace, so that pointer is cleared last. The
    // services are null when create gave up early.
    ~Impl() {
        autoplayer.reset();
        app.reset();
        if (services) services->setTrace(nullptr);
    }

    World& world() { return app->world(); }

    // Runs whole frames of fixed length, however much real time they take. Zero frames do nothing.
    void step(int64_t frames) {
        for (int64_t i = 0; i < frames; ++i) {
            app->frame(kFrameSeconds);
            // A trace file stamps each event with its frame, so events are taken after every frame.
            if (traceFile.isOpen() && !world().trace.pending().empty()) collect();
        }
    }

    /// Takes the events recorded so far for the next reply, writing them to the trace file.
    void collect() {
        // Draining empties the world's trace, so an event is written to the file and added to a
        // reply once, even though step, handle and finish all call this.
        for (TraceEvent& e : world().trace.drain()) {
            if (traceFile.isOpen()) {
                Json line = Json::object();
                line["frame"] = world().time.frameCount;
                // Needs a name of its own: items() refers to the object it walks, and a temporary
                // would be gone before the loop body runs.
                Json fields = eventJson(e);
                for (auto& [k, v] : fields.items()) line[k] = std::move(v);
                // The replace handler substitutes invalid UTF-8; the default handler would throw,
                // and handle does not catch that exception.
                traceFile.write(line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n');
            }
            pending.push_back(std::move(e));
        }
    }

    // The input queue takes screen pixels. A world point is converted with the camera as it is at
    // the moment of the call.
    Vec2 toPixels(Vec2 p, bool screen) { return screen ? p : world().camera.WorldToScreenPoint(p); }

    void touch(int finger, TouchPhase phase, Vec2 p, bool screen) {
        world().input.queueTouch(finger, phase, toPixels(p, screen));
    }

    // The walk does not stop at a match; the test on found keeps the first object of that name.
    // Null when no active object has it.
    GameObject* activeByName(const std::string& name) {
        GameObject* found = nullptr;
        forEachActive(world().roots(), [&](GameObject& o) {
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }

    // ---- commands

    void cmdStep(const Fields& f, Json&) { step(f.frames()); }

    // The last line stands for "canceled": choice has already refused words outside the five.
    static TouchPhase phaseOf(const std::string& p) {
        if (p == "began") return TouchPhase::Began;
        if (p == "moved") return TouchPhase::Moved;
        if (p == "stationary") return TouchPhase::Stationary;
        if (p == "ended") return TouchPhase::Ended;
        return TouchPhase::Canceled;
    }

    // Only queues the touch and runs no frame, so several fingers can be set before a "step".
    void cmdTouch(const Fields& f, Json&) {
        TouchPhase phase = phaseOf(f.choice("phase", {"began", "moved", "stationary", "ended", "canceled"}));
        float x = float(f.number("x")), y = float(f.number("y"));
        int finger = int(f.integer("finger", 0, 0, 1000));
        bool screen = f.choice("space", {"world", "screen"}, "world") == "screen";
        touch(finger, phase, {x, y}, screen);
    }

    // Takes two frames more than "frames" says, one for the touch going down and one for it
    // lifting: the default of 10 runs 12.
    void cmdSwipe(const Fields& f, Json&) {
        Vec2 from = f.point("from"), to = f.point("to");
        int frames = int(f.integer("frames", 10, 1, 100000));
        int finger = int(f.integer("finger", 0, 0, 1000));
        bool screen = f.choice("space", {"world", "screen"}, "world") == "screen";
        touch(finger, TouchPhase::Began, from, screen);
        step(1);
        // Starts at 1 because the first touch already stands at the start. From x 0 to x 8 in 4
        // frames, the finger moves to 2, 4, 6 and 8, then lifts at 8.
        for (int i = 1; i <= frames; ++i) {
            touch(finger, TouchPhase::Moved, Vec2::lerp(from, to, float(i) / float(frames)), screen);
            step(1);
        }
        touch(finger, TouchPhase::Ended, to, screen);
        step(1);
    }

    // Swipes across one object, chosen by id or by name, along a line centred on it. Like "swipe"
    // it runs two frames more than "frames".
    void cmdSlice(const Fields& f, Json& extra) {
        if (f.has("name") == f.has("id")) fail("slice: give either \"name\" or \"id\"");
        GameObject* target = nullptr;
        if (f.has("id")) {
            uint64_t id = f.unsignedInteger("id");
            // find may return an object that is inactive or already marked as destroyed, so both
            // are tested here. Names need no such test for inactive objects, since activeByName
            // walks the active ones.
            target = world().find(objectIdOf(id));
            if (!target || !target->activeInHierarchy() || target->destroyed())
                fail("slice: no active object with id " + std::to_string(id));
        } else {
            std::string name = f.text("name");
            target = activeByName(name);
            if (!target) fail("slice: no active object named \"" + name + "\"");
        }
        int frames = int(f.integer("frames", 8, 1, 100000));
        float span = float(f.number("span", 3.0));
        float angle = float(f.number("angle", 0.0));
        int finger = int(f.integer("finger", 0, 0, 1000));
        if (!(span > 0)) fail("slice: field \"span\" must be above 0");
        // Filled in before the first frame runs, because the object may be gone afterwards. From
        // there on only its id is used, never the pointer.
        extra["id"] = protocolId(target->id());
        extra["name"] = target->name();

        // The cut goes through the object where it is at each frame, so a flying object is followed;
        // once it is gone the cut finishes through its last place.
        ObjectId id = target->id();
        // The whole cut as a vector: "span" is its length in world units, and angle 0 points along
        // x.
        Vec2 dir = rotate(Vec2{1, 0}, angle) * span;
        Vec2 last = target->transform().position();
        // Where the finger is at step i. With span 3 and 8 frames the offset along the cut is -1.5
        // at step 0, 0 at step 4 and 1.5 at step 8, so the finger crosses the object's position
        // halfway.
        auto at = [&](int i) {
            if (GameObject* o = world().find(id); o && !o->destroyed() && o->activeInHierarchy()) last = o->transform().position();
            return last + dir * (float(i) / float(frames) - 0.5f);
        };
        touch(finger, TouchPhase::Began, at(0), false);
        step(1);
        for (int i = 1; i <= frames; ++i) {
            touch(finger, TouchPhase::Moved, at(i), false);
            step(1);
        }
        touch(finger, TouchPhase::Ended, at(frames), false);
        step(1);
    }

    void cmdKey(const Fields& f, Json&) {
        // The final else below stands for "enter". A word added to this list needs its own branch
        // there, or it would submit.
        const std::string key = f.choice("key", {"back", "up", "down", "left", "right", "tab", "backtab", "enter"});
        Input& in = world().input;
        if (key == "back") in.queueBackKey();
        else if (key == "up") in.queueNavKey(NavKey::Up);
        else if (key == "down") in.queueNavKey(NavKey::Down);
        else if (key == "left") in.queueNavKey(NavKey::Left);
        else if (key == "right") in.queueNavKey(NavKey::Right);
        else if (key == "tab") in.queueNavKey(NavKey::Next);
        else if (key == "backtab") in.queueNavKey(NavKey::Previous);
        else in.queueNavKey(NavKey::Submit);
    }

    void cmdType(const Fields& f, Json&) { world().input.queueTyped(f.text("text")); }

    void cmdFocus(const Fields& f, Json&) { world().queueFocus(f.boolean("value")); }

    /// Commands that act on the player's game at once wait until a watched game is left.
    void notWhileWatching(const char* command) {
        if (app->watching())
            fail(std::string(command) + ": a recorded game is being watched (a touch, a click or the back key leaves it)");
    }

    // Reaches a UI object by its path instead of a screen position, and runs no frame. When the UI
    // refuses the press, its reason goes into the reply.
    void cmdPress(const Fields& f, Json&) {
        notWhileWatching("press");
        std::string path = f.text("path");
        GameObject* o = world().findPath(path);
        if (!o) fail("press: no object at \"" + path + "\"");
        std::string why;
        if (!world().ui().press(*o, &why)) fail("press: " + why);
    }

    // The ad on screen: a simulated network's, or the game's own house ad (a rewarded one).
    std::string adShowing() {
        // The services' ad is asked first, and the house ad counts only when they show none. An
        // empty result means no ad is showing.
        std::string kind = services->ads().showing();
        if (kind.empty() && AdManager::instance && AdManager::instance->houseAdShowing()) kind = "rewarded";
        return kind;
    }
    bool driveAd(const std::string& event, std::string& error) {
        // An outcome a tool gives is an input of the game: the recording keeps it.
        if (GameRecorder* recorder = GameRecorder::of(world())) recorder->adDriven(event);
        // The house ad takes just these two outcomes. Other events go to the services' ads even
        // while it is showing.
        if (AdManager::instance && AdManager::instance->houseAdShowing() && (event == "watched" || event == "closed"))
            return AdManager::instance->driveHouseAd(event, error);
        return services->ads().drive(event, error);
    }

    void cmdAd(const Fields& f, Json&) {
        notWhileWatching("ad");
        std::string event = f.text("event");
        std::string error;
        if (!driveAd(event, error)) fail("ad: " + error);
    }

    // Describes the world being shown, which during a watched game is not the player's own.
    // stateHash below uses the player's world instead.
    void cmdState(const Fields&, Json& s) {
        // What is on the screen: a watched game's world while one is shown, with the player's store.
        sim::writeState(app->shownWorld(), *store, adShowing(), s);
        // Stays null when no game is being watched, so the "watch" entry is present either way.
        Json watch;
        if (WatchedGame* game = app->watched())
            watch = {{"title", app->watchTitle()}, {"frame", game->frame()}, {"gameFrame", game->gameFrame()}};
        s["watch"] = std::move(watch);
        // How loud the last second of mixed output was, as the headless sink received it.
        const HeadlessAudioSink::Level level = audio.lastSecond();
        Json mix = Json::object();
        mix["peak"] = clean(level.peak);
        mix["rms"] = clean(level.rms);
        s["mix"] = std::move(mix);
    }

    void cmdHash(const Fields&, Json& extra) { extra["hash"] = stateHash(); }

    // Skill, mode and home are stored before play starts, so they also hold for later "autoplay"
    // commands.
    void cmdAutoplay(const Fields& f, Json& extra) {
        int64_t frames = f.frames();
        if (f.has("skill")) {
            double k = f.number("skill");
            if (!(k >= 0 && k <= 1)) fail("autoplay: field \"skill\" must be from 0 to 1");
            skill = k;
            // An autoplayer that already exists has to be told; one not yet made receives the
            // skill when it is built.
            if (autoplayer) autoplayer->setSkill(k);
        }
        if (f.has("mode")) mode = modeIndex(f.choice("mode", {"classic", "arcade", "zen", "daily", "any"}));
        if (f.has("home")) goesHome = f.boolean("home");
        extra["autoplay"] = autoplay(frames);
    }

    // "daily" is mapped to the autoplayer's own constant here; the other words are looked up by
    // GameMode.
    static int modeIndex(const std::string& m) {
        return m == "daily" ? Autoplayer::kDailyMode : GameMode::named(m);
    }

    // One autoplayer serves the whole session. Its seed is fixed when it is made, while mode and
    // home are passed again on each call.
    Json autoplay(int64_t frames) {
        if (!autoplayer) autoplayer = std::make_unique<Autoplayer>(*self, skill, seed);
        autoplayer->setMode(mode);
        autoplayer->setGoesHome(goesHome);
        AutoplayStats s = autoplayer->play(frames);
        Json j = Json::object();
        j["frames"] = s.frames;
        j["strokes"] = s.strokes;
        j["fruitsCut"] = s.fruitsCut;
        j["games"] = s.games;
        j["modes"] = Json::array({s.modes[0], s.modes[1], s.modes[2]});
        j["presses"] = s.presses;
        j["pauses"] = s.pauses;
        j["focusChanges"] = s.focusChanges;
        j["ads"] = s.ads;
        j["startScreens"] = s.startScreens;
        // Left out when no start screen was counted, since there is then no smallest or largest
        // number of objects to report.
        if (s.startScreens) j["startObjects"] = Json::array({s.startObjectsMin, s.startObjectsMax});
        return j;
    }

    /// FNV-1a over the controllers' fields, the tagged objects, the record, the frame and the scene.
    std::string stateHash() {
        // The full state is written to a scratch object and five parts are picked from it, so a
        // change elsewhere in the state leaves the hash alone.
        Json s = Json::object();
        sim::writeState(world(), *store, adShowing(), s);
        Json h = Json::object();
        // The hash covers the dumped text, and ordered_json dumps in insertion order. Adding,
        // renaming or reordering these entries changes the hashes, so they no longer match ones
        // noted earlier.
        h["frame"] = world().time.frameCount;
        h["scene"] = s["scene"];
        h["controllers"] = std::move(s["controllers"]);
        h["objects"] = std::move(s["objects"]);
        h["user"] = std::move(s["user"]);
        std::string text = h.dump(-1, ' ', false, Json::error_handler_t::replace);
        uint64_t x = 1469598103934665603ull;
        // Bytes are read as unsigned char, so those from 0x80 up are not sign-extended. The
        // multiplication wraps at 64 bits.
        for (unsigned char c : text) x = (x ^ c) * 1099511628211ull;
        // Sixteen hex digits, padded with zeros, and the terminating null.
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(x));
        return buf;
    }

    // The flag is set before the flush, so the session ends even when the flush fails and this
    // command answers with an error.
    void cmdQuit(const Fields&, Json&) {
        quit = true;
        if (!finish()) fail("quit: the store could not be flushed");
    }

    bool finish() {
        if (!finished) {
            finished = true;
            // Flushed before collecting, so events traced by the flush itself are still taken.
            flushed = store->flush();
            collect();  // into the trace file; a reply still to come shows them too
            if (traceFile.isOpen()) traceFile.flush();
        }
        return flushed;
    }

    // ---- one line

    std::string handle(std::string_view line) {
        // Commands put their results here, apart from the reply. They are copied over only on
        // success, so a failed command leaves no half-filled results behind.
        Json extra = Json::object();
        std::string error;
        try {
            if (!jsonNestingWithin(line)) fail("malformed line: " + jsonTooDeep("it"));
            // With exceptions turned off, bad JSON gives a discarded value, which the next line
            // turns into a normal error reply.
            Json j = Json::parse(line, nullptr, false);
            if (j.is_discarded()) fail("malformed line: not valid JSON");
            if (!j.is_object()) fail("malformed line: a command is a JSON object, not " + std::string(typeName(j)));
            auto cmd = j.find("cmd");
            if (cmd == j.end()) fail("missing field \"cmd\"");
            if (!cmd->is_string()) fail("field \"cmd\" must be a string, not " + std::string(typeName(*cmd)));
            const std::string name = cmd->get<std::string>();
            // Each list names the fields its command may read. A new field must be added here too,
            // or the Fields constructor refuses it before the method runs.
            if (name == "step") cmdStep(Fields(j, name, {"frames", "seconds"}), extra);
            else if (name == "touch") cmdTouch(Fields(j, name, {"phase", "x", "y", "finger", "space"}), extra);
            else if (name == "swipe") cmdSwipe(Fields(j, name, {"from", "to", "frames", "finger", "space"}), extra);
            else if (name == "slice") cmdSlice(Fields(j, name, {"name", "id", "frames", "span", "angle", "finger"}), extra);
            else if (name == "key") cmdKey(Fields(j, name, {"key"}), extra);
            else if (name == "type") cmdType(Fields(j, name, {"text"}), extra);
            else if (name == "focus") cmdFocus(Fields(j, name, {"value"}), extra);
            else if (name == "press") cmdPress(Fields(j, name, {"path"}), extra);
            else if (name == "ad") cmdAd(Fields(j, name, {"event"}), extra);
            else if (name == "state") cmdState(Fields(j, name, {}), extra);
            else if (name == "hash") cmdHash(Fields(j, name, {}), extra);
            else if (name == "autoplay")
                cmdAutoplay(Fields(j, name, {"frames", "seconds", "skill", "mode", "home"}), extra);
            else if (name == "quit") cmdQuit(Fields(j, name, {}), extra);
            else fail("unknown command \"" + name + "\"");
        } catch (const CommandError& e) {
            // Nothing is rolled back: frames run or input queued before the failure stay, and the
            // reply below still carries the frame and the events.
            error = e.message;
        }
        Json reply = Json::object();
        reply["ok"] = error.empty();
        if (!error.empty()) reply["error"] = error;
        reply["frame"] = world().time.frameCount;
        // Collected after the command, so its own events are in this reply, behind those already
        // pending.
        collect();
        Json events = Json::array();
        for (const TraceEvent& e : pending) events.push_back(eventJson(e));
        pending.clear();
        reply["events"] = std::move(events);
        // Flushed with each reply, so the trace file is up to date while the session is still
        // running.
        if (traceFile.isOpen()) traceFile.flush();
        if (error.empty())
            for (auto& [k, v] : extra.items()) reply[k] = std::move(v);
        return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
};

// Builds the parts in the order of their needs: settings, services scenario, store, services,
// clock, platform, App. A failure returns null with the reason in error, and the parts made so far
// are released with the Impl.
std::unique_ptr<Simulator> Simulator::create(const SimOptions& o, std::string& error, Http* network) {
    auto impl = std::make_unique<Impl>();
    Impl& s = *impl;
    s.seed = o.seed;
    s.skill = o.skill;
    // Settings given as text, as a replay does, take precedence over a settings file.
    if (o.settingsText) {
        if (!s.platform.settings.loadJson(*o.settingsText, error)) return nullptr;
    } else if (!o.settingsPath.empty() && !s.platform.settings.loadFile(o.settingsPath, error)) {
        return nullptr;
    }
    // Set after the settings are loaded, so the command line's URL replaces theirs. The check
    // below covers a URL from either source.
    if (!o.serverUrl.empty()) s.platform.settings.set("serverUrl", o.serverUrl);
    if (!s.platform.settings.get("serverUrl").empty()) {
        std::string why;
        if (services::OnlineServices::normalUrl(s.platform.settings.get("serverUrl"), why).empty())
            return error = why, nullptr;
        if (!network) return error = "this build of the simulator has no HTTP client for a game server", nullptr;
    }
    std::unique_ptr<services::ServiceSet> scenario;
    // How a replay of this launch's games answers their services: as this scenario, as a game
    // server (every call answered), or offline.
    std::string replayServices;
    // Follows the same precedence as the choice of scenario below: text, then file, then server.
    // It stays empty for offline services.
    if (o.servicesText) {
        replayServices = *o.servicesText;
    } else if (!o.servicesPath.empty()) {
        readTextFile(o.servicesPath, replayServices);  // unreadable: the scenario's read below says so
    } else if (!s.platform.settings.get("serverUrl").empty()) {
        replayServices = "{}";
    }
    if (o.servicesText) {
        scenario = services::SimulatedServices::fromJson(*o.servicesText, error);
        if (!scenario) return nullptr;
    } else if (!o.servicesPath.empty()) {
        scenario = services::SimulatedServices::fromFile(o.servicesPath, error);
        if (!scenario) return nullptr;
    }

    if (o.storeText) {
        auto memory = std::make_unique<MemoryStore>();
        // Text that is nested too deeply becomes null and invalid text a discarded value. Neither
        // is an object, so both end in the same error.
        Json values = jsonNestingWithin(*o.storeText) ? Json::parse(*o.storeText, nullptr, false) : Json();
        if (!values.is_object()) {
            error = "the first contents of the store must be a JSON object of strings";
            return nullptr;
        }
        for (auto& [k, v] : values.items()) {
            if (!v.is_string()) {
                error = "the first contents of the store must be a JSON object of strings";
                return nullptr;
            }
            memory->set(k, v.get<std::string>());
        }
        s.baseStore = std::move(memory);
    } else if (o.storePath.empty()) {
        // Starts empty, and nothing is saved to disk.
        s.baseStore = std::make_unique<MemoryStore>();
    } else {
        auto file = std::make_unique<FileStore>(o.storePath, &s.log);
        // One writer per store file: a second simulator (or game) on it plays without saving.
        if (!file->takeWriterLock()) {
            s.log.write("Zest is already running with the store " + o.storePath + ": this copy plays without saving",
                        true);
            file->writeNothing("Zest is already running");
        }
        s.baseStore = std::move(file);
    }
    {
        // Read from the base store before the services and the App exist, so it holds none of
        // their writes.
        Json first = Json::object();
        for (const std::string& k : s.baseStore->keys()) first[k] = s.baseStore->get(k).value_or("");
        s.initialStore = first.dump();
    }
    // Writes pass through this wrapper to the base store. The services and the platform are given
    // the wrapper, so their writes can be traced.
    s.store = std::make_unique<TracingStore>(*s.baseStore);
    s.services = services::OnlineServices::choose(s.platform.settings, std::move(scenario), network ? *network : s.noNetwork,
                                                  *s.store, &s.log);
    // The parsed time is dereferenced without a test, so o.clock must already be a valid time.
    // SimOptions::parse ensures that for --clock.
    if (o.clock.empty())
        s.clock = std::make_unique<SystemClock>();
    else
        s.clock = std::make_unique<FixedClock>(*FixedClock::parseIso(o.clock));
    // The services' callback keeps this raw pointer, which works because the clock is declared
    // before the services and so outlives them.
    Clock* clock = s.clock.get();
    s.services->setClock([clock] { return clock->utcMicros(); });
    s.gpu.resize(o.width, o.height);
    if (!o.tracePath.empty()) {
        // Opened before the App is built, so a bad path is reported without starting the game.
        if (!s.traceFile.open(o.tracePath)) {
            error = "cannot write trace file " + o.tracePath;
            return nullptr;
        }
    }

    // The platform holds plain pointers to parts that the Impl owns. They must be set before the
    // App is constructed from it.
    s.platform.log = &s.log;
    s.platform.store = s.store.get();
    s.platform.http = &s.services->http();
    s.platform.vibration = &s.vibration;
    s.platform.clock = clock;
    s.platform.audio = &s.audio;
    s.platform.gpu = &s.gpu;
    s.platform.services = &s.services->services();

    AppOptions ao;
    ao.seed = o.seed;
    ao.scene = o.scene;
    ao.toolScenes = o.toolScenes;
    ao.watchedGame = RecordedGame::watch;
    // The hook keeps a reference to the Impl, which stays valid when its unique_ptr moves into the
    // Simulator. prepareWorld is copied because the options belong to the caller.
    ao.onWorldCreated = [&s, prepare = o.prepareWorld](World& w) {
        // Tracing is turned on and the log, store, vibration and services are connected before
        // prepare runs, so what prepare does to them can be traced too.
        w.trace.setEnabled(true);
        s.log.attach(w.trace);
        s.store->setTrace(&w.trace);
        s.vibration.setTrace(&w.trace);
        s.services->setTrace(&w.trace);
        if (prepare) prepare(w);
    };
    s.app = std::make_unique<App>(s.platform, std::move(ao));
    s.app->recorder().setServices(std::move(replayServices));
    // A different scene name after construction means the App did not reach the requested start
    // scene.
    if (s.app->world().sceneName() != s.app->startScene()) {
        error = "unknown scene \"" + s.app->startScene() + "\"";
        return nullptr;
    }
    auto sim = std::unique_ptr<Simulator>(new Simulator(std::move(impl)));
    // Possible only now that the Simulator object exists. Until this line the "autoplay" command
    // would have no simulator to hand to its player.
    sim->impl_->self = sim.get();
    return sim;
}

Simulator::Simulator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Simulator::~Simulator() = default;

std::string Simulator::handle(std::string_view line) { return impl_->handle(line); }
bool Simulator::quitRequested() const { return impl_->quit; }
bool Simulator::finish() { return impl_->finish(); }
void Simulator::step(int frames) { impl_->step(frames); }
// Changes only the size of the headless GPU's screen and runs no frame.
void Simulator::resizeScreen(int width, int height) { impl_->gpu.resize(width, height); }
App& Simulator::app() { return *impl_->app; }
World& Simulator::world() { return impl_->world(); }
KeyValueStore& Simulator::store() { return *impl_->store; }
std::string Simulator::adShowing() { return impl_->adShowing(); }
// Goes straight to the shared method, without the check for a watched game that the "ad" command
// makes first.
bool Simulator::driveAd(std::string_view event, std::string& error) { return impl_->driveAd(std::string(event), error); }
std::string Simulator::stateHash() { return impl_->stateHash(); }
// A reference into the Impl, valid only as long as this Simulator.
const std::string& Simulator::initialStore() const { return impl_->initialStore; }


}  // namespace zest
