/*
 * Records the play of a game scene as data and turns that data into compact JSON and back.
 * sceneBuilding resets rec_ and captures the starting state, beforeFrame adds the frame's inputs
 * and then its time, afterFrame logs score changes, and scoreReported closes the game and writes
 * the text. Frame numbers are indices into frameTimes, so the order of these calls decides which
 * frame an entry belongs to. A running size estimate, bytes_, and the count limits set full_,
 * which stops the recording until the next game scene is built. Recording::toJson and fromJson
 * have to agree on array positions, and inputSize has to agree with inputJson.
 */
#include "game/GameRecorder.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ads/AdManager.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Decimal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "platform/JsonNesting.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/Platform.hpp"
#include "progress/User.hpp"

#ifndef ZEST_VERSION
// Without a version from the build, kBuild becomes "zest 0 play 2".
#define ZEST_VERSION "0"
#endif

namespace zest {

using Json = nlohmann::ordered_json;

namespace {

// The rules of play the recordings are replayed with: raised whenever play changes on purpose.
constexpr const char* kBuild = "zest " ZEST_VERSION " play 2";

constexpr size_t kFrameBytes = 18;   // a new frame time and its count, at most
constexpr size_t kScoreBytes = 24;   // a score change, at most
constexpr size_t kHeaderBytes = 600;  // the fields of the start, beside the texts
// 216000 frames. beforeFrame gives up at this count and fromJson refuses more, so changing it
// moves both sides together.
constexpr int64_t kMaxFrames = 60 * 60 * 60;  // an hour at 60 frames a second
// Shared by add and fromJson: the recorder stops at this many inputs, the reader accepts no more
// than it.
constexpr size_t kMaxInputs = 200000;
// In bytes. fromJson refuses a longer text field, and setServices stops recording when the
// scenario is longer.
constexpr size_t kMaxTextField = 64 * 1024;

/// A frame time in microseconds: the shortest decimal whose value / 1e6 reads back as `seconds`.
double micros(float seconds) {
    // Tries zero decimals first and adds one at a time. 0.02f passes at once as 20000, while 1/60
    // as a float (0.0166666675) fails for 16667, 16666.7 and 16666.67 and passes with 16666.668.
    for (int digits = 0; digits <= 9; ++digits) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.*f", digits, double(seconds) * 1e6);
        double us = std::strtod(buf, nullptr);
        // The same division and narrowing that fromJson does, so a value that passes here is read
        // back as the identical float.
        if (float(us / 1e6) == seconds) return us;
    }
    // Reached when nine decimals are not enough, and for a NaN, which equals nothing.
    return double(seconds) * 1e6;
}

// Zero-padded to 16 digits, the exact length readHex demands: 255 becomes "00000000000000ff". As
// text, all 64 bits survive JSON readers that keep numbers as doubles.
std::string hex(uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool readHex(const Json& j, uint64_t& out) {
    if (!j.is_string() || j.get_ref<const std::string&>().size() != 16) return false;
    const std::string& s = j.get_ref<const std::string&>();
    // from_chars stops quietly at the first character that is no hex digit, so the pointer test
    // below is what refuses a text with valid digits followed by others.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Accepts a JSON integer from lo to hi, both included; 3.0 is a float to the parser and fails. out
// may already be written when the range check fails, so callers use it only on true.
bool wholeIn(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
    if (!j.is_number_integer()) return false;
    // Larger unsigned values would wrap when converted: 18446744073709551615 would turn into -1
    // and pass a range that starts at -1.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)) return false;
    out = j.get<int64_t>();
    return out >= lo && out <= hi;
}

bool finite(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

/// One input's entry: the frames since the previous input's, its kind, its values.
Json inputJson(const RecordedInput& in, int64_t previousFrame) {
    // The entry opens with the frame difference and the one-letter kind: a Back at frame 130 after
    // an input at frame 100 gives [30,"b"]. A change to the values below needs the same change in
    // inputSize and in fromJson's switch.
    Json e = Json::array({in.frame - previousFrame, std::string(1, char(in.kind))});
    switch (in.kind) {
        case RecordedInput::Touch:
            e.insert(e.end(), {in.a, in.b, shortestDecimal(in.at.x), shortestDecimal(in.at.y)});
            break;
        case RecordedInput::MouseButton:
        case RecordedInput::Screen: e.insert(e.end(), {in.a, in.b}); break;
        case RecordedInput::MouseMove:
            e.insert(e.end(), {shortestDecimal(in.at.x), shortestDecimal(in.at.y)});
            break;
        case RecordedInput::Nav:
        case RecordedInput::Focus: e.push_back(in.a); break;
        case RecordedInput::Press: e.insert(e.end(), {in.a, in.b, in.text}); break;
        case RecordedInput::Ad: e.push_back(in.text); break;
        case RecordedInput::Back: break;
    }
    return e;
}

// Length with quotes and escapes, measured by really writing the text with the same settings as
// toJson, so that replaced bytes count alike.
size_t textSize(const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace).size(); }

// The sizes of values in the text, worked out without making it (an input must not allocate).
size_t intSize(int64_t v) {
    size_t n = v < 0 ? 2 : 1;
    // The negation happens in unsigned arithmetic because -INT64_MIN does not fit an int64_t. For
    // -120, n starts at 2 for the sign and one digit, then grows twice to 4.
    for (uint64_t u = v < 0 ? 0 - uint64_t(v) : uint64_t(v); u >= 10; u /= 10) ++n;
    return n;
}

size_t numberSize(double v) {
    char buf[64];
    // The routine the JSON writer itself uses for doubles, so 100.0 counts as five characters, as
    // in the text. It lives in the library's internal namespace, so a library upgrade can move it.
    return size_t(nlohmann::detail::to_chars(buf, buf + sizeof buf, v) - buf);
}

size_t stringSize(const std::string& s) {
    // The two quotes.
    size_t n = 2;
    for (unsigned char c : s) {
        if (c >= 0x80) return textSize(s);  // the writer's own count where it may replace bytes
        n += c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t' ? 2 : c < 0x20 ? 6 : 1;
    }
    return n;
}

/// The size of `inputJson(in, previousFrame)`'s text.
size_t inputSize(const RecordedInput& in, int64_t previousFrame) {
    // For [30,"b"] this is 2 for the brackets, 2 for the digits and 4 for the comma and quoted
    // letter: 8.
    size_t n = 2 + intSize(in.frame - previousFrame) + 4;  // [delta,"k"]
    // The extra 1 is the comma before the value.
    auto plus = [&n](size_t value) { n += 1 + value; };
    switch (in.kind) {
        case RecordedInput::Touch:
            plus(intSize(in.a));
            plus(intSize(in.b));
            plus(numberSize(shortestDecimal(in.at.x)));
            plus(numberSize(shortestDecimal(in.at.y)));
            break;
        case RecordedInput::MouseButton:
        case RecordedInput::Screen:
            plus(intSize(in.a));
            plus(intSize(in.b));
            break;
        case RecordedInput::MouseMove:
            plus(numberSize(shortestDecimal(in.at.x)));
            plus(numberSize(shortestDecimal(in.at.y)));
            break;
        case RecordedInput::Nav:
        case RecordedInput::Focus: plus(intSize(in.a)); break;
        case RecordedInput::Press:
            plus(intSize(in.a));
            plus(intSize(in.b));
            plus(stringSize(in.text));
            break;
        case RecordedInput::Ad: plus(stringSize(in.text)); break;
        case RecordedInput::Back: break;
    }
    return n;
}

// Runs: generations as [value, count, …]; free lists as [step, count, …], each entry the one before
// it (0 at first) plus the step.
Json valueRuns(const std::vector<uint32_t>& v) {
    // {1, 1, 1, 4} becomes [1, 3, 4, 1]: three ones, then one four. An empty list gives an empty
    // array.
    Json out = Json::array();
    for (size_t i = 0; i < v.size();) {
        size_t n = 1;
        while (i + n < v.size() && v[i + n] == v[i]) ++n;
        out.push_back(v[i]);
        out.push_back(n);
        i += n;
    }
    return out;
}

// Stores differences, so a list counting up or down shrinks to a few pairs. {9, 8, 7, 3} gives [9,
// 1, -1, 2, -4, 1]: from 0 up to 9, twice down by 1, once down by 4.
Json stepRuns(const std::vector<uint32_t>& v) {
    Json out = Json::array();
    int64_t prev = 0;
    for (size_t i = 0; i < v.size();) {
        // Signed 64-bit, because the entries are unsigned and a falling list would otherwise wrap.
        const int64_t step = int64_t(v[i]) - prev;
        size_t n = 1;
        while (i + n < v.size() && int64_t(v[i + n]) - int64_t(v[i + n - 1]) == step) ++n;
        out.push_back(step);
        out.push_back(n);
        // The next run's first step is measured from this run's last entry, the same point
        // readStepRuns has reached by then.
        prev = int64_t(v[i + n - 1]);
        i += n;
    }
    return out;
}

constexpr int64_t kMaxSlots = 1 << 20;  // object slots of a scene built again (a launch has a few thousand)

// Undoes valueRuns, appending to out. Values start at 1, so a zero generation is refused. On
// false, out may hold the runs read so far.
bool readValueRuns(const Json& j, std::vector<uint32_t>& out) {
    if (!j.is_array() || j.size() % 2 != 0) return false;
    for (size_t i = 0; i < j.size(); i += 2) {
        int64_t v = 0, n = 0;
        // The total is tested before the run is inserted: a tiny text such as [1, 1000000000] must
        // not be able to ask for a billion entries.
        if (!wholeIn(j[i], 1, int64_t(UINT32_MAX), v) || !wholeIn(j[i + 1], 1, kMaxSlots, n) ||
            int64_t(out.size()) + n > kMaxSlots)
            return false;
        out.insert(out.end(), size_t(n), uint32_t(v));
    }
    return true;
}

// Undoes stepRuns by adding the step up again, count times for a run.
bool readStepRuns(const Json& j, std::vector<uint32_t>& out) {
    if (!j.is_array() || j.size() % 2 != 0) return false;
    int64_t prev = 0;
    for (size_t i = 0; i < j.size(); i += 2) {
        int64_t step = 0, n = 0;
        if (!wholeIn(j[i], -kMaxSlots, kMaxSlots, step) || !wholeIn(j[i + 1], 1, kMaxSlots, n) ||
            int64_t(out.size()) + n > kMaxSlots)
            return false;
        for (int64_t k = 0; k < n; ++k) {
            prev += step;
            // Tested after each step, since a run of permitted steps can still walk below 0 or
            // past the last slot. It also keeps the cast below from wrapping.
            if (prev < 0 || prev >= kMaxSlots) return false;
            out.push_back(uint32_t(prev));
        }
    }
    return true;
}

/// The kept objects' ids: index, generation, … (a few dozen objects).
bool readIds(const Json& j, std::vector<uint32_t>& out) {
    // An even count, because index and generation come in pairs, and at most 4096 pairs. The lower
    // bound of 1 below applies to both halves of a pair.
    if (!j.is_array() || j.size() % 2 != 0 || j.size() > 2 * 4096) return false;
    for (const Json& e : j) {
        int64_t v = 0;
        if (!wholeIn(e, 1, int64_t(UINT32_MAX), v)) return false;
        out.push_back(uint32_t(v));
    }
    return true;
}

// The part of the text that exists only for a rebuilt scene. The five lists under "ids" are told
// apart by position alone, and fromJson reads them in this order.
Json rebuiltJson(const Recording& r) {
    Json j{{"inFrame", r.builtInFrame},
           {"ids", Json::array({valueRuns(r.ids.generations), stepRuns(r.ids.free), valueRuns(r.ids.asideGenerations),
                                stepRuns(r.ids.asideFree), r.ids.kept})},
           {"ads", r.ads},
           {"soundPaused", r.soundPaused}};
    // An empty entry is left out, as is held input when there is none; fromJson then keeps the
    // defaults.
    if (!r.entry.empty()) j["entry"] = r.entry;
    if (!r.held.none()) {
        const Input::Held& h = r.held;
        Json fingers = Json::array(), waiting = Json::array();
        // Flat triples of finger, x and y. The phase is not written; readHeld fills in Stationary.
        for (const Input::QueuedTouch& f : h.fingers)
            fingers.insert(fingers.end(), {f.finger, shortestDecimal(f.pixel.x), shortestDecimal(f.pixel.y)});
        for (const Input::QueuedTouch& e : h.waiting)
            waiting.insert(waiting.end(),
                           {e.finger, int(e.phase), shortestDecimal(e.pixel.x), shortestDecimal(e.pixel.y)});
        // Six positions without names; readHeld insists on exactly six.
        j["input"] = Json::array(
            {fingers, waiting, h.primary, h.mouseButtons, shortestDecimal(h.mouse.x), shortestDecimal(h.mouse.y)});
    }
    return j;
}

bool readPixel(const Json& x, const Json& y, Vec2& out) {
    double px = 0, py = 0;
    // Both coordinates must be finite and within a million either way, which also keeps the
    // narrowing to float in range.
    if (!finite(x, px) || !finite(y, py) || std::fabs(px) > 1e6 || std::fabs(py) > 1e6) return false;
    out = {float(px), float(py)};
    return true;
}

/// The input held at a build: [fingers [finger, x, y, …], waiting ends [finger, phase, x, y, …],
/// primary finger, mouse buttons held, mouse x, mouse y].
bool readHeld(const Json& j, Input::Held& out) {
    // Shapes and lengths are settled first, so the loops below can index whole triples and
    // quadruples without running past the end. The lists hold at most kMaxTouches entries.
    if (!j.is_array() || j.size() != 6 || !j[0].is_array() || !j[1].is_array() || j[0].size() % 3 != 0 ||
        j[1].size() % 4 != 0 || j[0].size() / 3 > size_t(Input::kMaxTouches) ||
        j[1].size() / 4 > size_t(Input::kMaxTouches))
        return false;
    int64_t finger = 0, phase = 0, primary = 0, buttons = 0;
    for (size_t i = 0; i < j[0].size(); i += 3) {
        Input::QueuedTouch t{0, TouchPhase::Stationary, {}};
        if (!wholeIn(j[0][i], 0, 63, finger) || !readPixel(j[0][i + 1], j[0][i + 2], t.pixel)) return false;
        t.finger = int(finger);
        out.fingers.push_back(t);
    }
    for (size_t i = 0; i < j[1].size(); i += 4) {
        // Ended is a placeholder; the phase read from the text replaces it.
        Input::QueuedTouch t{0, TouchPhase::Ended, {}};
        // The phase is limited to 0 to 4 before it is cast to TouchPhase further down.
        if (!wholeIn(j[1][i], 0, 63, finger) || !wholeIn(j[1][i + 1], 0, 4, phase) ||
            !readPixel(j[1][i + 2], j[1][i + 3], t.pixel))
            return false;
        t.finger = int(finger);
        t.phase = TouchPhase(phase);
        out.waiting.push_back(t);
    }
    // The buttons are a bit mask, so the highest value has one bit set per button: 7 for three
    // buttons. The primary finger may also be -1.
    if (!wholeIn(j[2], -1, 63, primary) || !wholeIn(j[3], 0, (1 << Input::kMouseButtons) - 1, buttons) ||
        !readPixel(j[4], j[5], out.mouse))
        return false;
    out.primary = int(primary);
    out.mouseButtons = int(buttons);
    return true;
}

// The empty entry counts as known, so a text that spells it out reads the same as one that omits
// it.
bool knownEntry(const std::string& entry) { return entry.empty() || entry == "daily" || GameMode::named(entry) >= 0; }

}  // namespace

// [SECTION] the text form

std::string Recording::toJson() const {
    // Json is the ordered variant: keys come out in the order they are set here, so equal
    // recordings give equal texts.
    Json j = Json::object();
    j["format"] = kFormat;
    j["build"] = build;
    j["mode"] = mode;
    if (!daily.empty()) j["daily"] = daily;
    j["random"] = Json::array({hex(random[0]), hex(random[1])});
    j["screen"] = Json::array({width, height});
    // Seven values by position: fromJson takes the first six as its clock array and the seventh as
    // the frame count.
    j["time"] = Json::array({time, unscaledTime, fixedTime, fixedAccumulator, shortestDecimal(timeScale),
                             shortestDecimal(fixedDeltaTime), frameCount});
    j["record"] = record;
    j["settings"] = settings;
    j["services"] = services;
    if (rebuilt) j["rebuilt"] = rebuiltJson(*this);
    Json times = Json::array();
    // Runs of exactly equal times. Three frames of 0.02 s and one of 0.05 s become [20000.0, 3,
    // 50000.0, 1].
    for (size_t i = 0; i < frameTimes.size();) {
        size_t n = 1;
        while (i + n < frameTimes.size() && frameTimes[i + n] == frameTimes[i]) ++n;
        times.push_back(micros(frameTimes[i]));
        times.push_back(n);
        i += n;
    }
    j["frameTimes"] = std::move(times);
    Json ins = Json::array();
    int64_t prev = 0;
    for (const RecordedInput& in : inputs) {
        ins.push_back(inputJson(in, prev));
        // Turns frame numbers into differences: inputs at frames 5, 5 and 8 are written with 5, 0
        // and 3.
        prev = in.frame;
    }
    j["inputs"] = std::move(ins);
    j["game"] = gameFrame;
    j["end"] = endFrame;
    Json s = Json::array();
    for (auto [frame, score] : scores) s.push_back(Json::array({frame, score}));
    j["scores"] = std::move(s);
    // Invalid UTF-8 in the stored texts is replaced instead of making dump throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool Recording::fromJson(std::string_view text, Recording& out, std::string& error) {
    // Starts from defaults so nothing of an earlier recording remains. Fields are filled as they
    // are checked, so after a false out can be partly set and must not be used.
    out = Recording{};
    if (text.size() > GameRecorder::kMaxBytes) return error = "the recording is longer than 256 KiB", false;
    // Runs on the raw text, before the parser builds any values from it.
    if (!jsonNestingWithin(text)) return error = "nested too deeply", false;
    // With exceptions off, a syntax error yields a discarded value, which is no object and so ends
    // in the refusal below.
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return error = "not a JSON object", false;
    auto bad = [&](const char* what) {
        error = what;
        return false;
    };
    int64_t n = 0;
    if (!j.contains("format") || !wholeIn(j["format"], 1, 1000, n)) return bad("no format");
    if (n != kFormat) return bad("a format of another version");
    // Reads one text field. A missing key is a failure only when required; otherwise the target
    // keeps its empty default. An empty string is accepted in either case.
    auto text_ = [&](const char* key, std::string& into, bool required) {
        auto it = j.find(key);
        if (it == j.end()) return !required;
        if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxTextField) return false;
        into = it->get<std::string>();
        return true;
    };
    // Only read here. Whether it equals GameRecorder::build() is not checked by this function.
    if (!text_("build", out.build, true)) return bad("no build");
    if (!text_("mode", out.mode, true)) return bad("no mode");
    if (out.mode != "classic" && out.mode != "arcade" && out.mode != "zen") return bad("an unknown mode");
    if (!text_("daily", out.daily, false)) return bad("a daily that is not a date");
    if (!out.daily.empty() && (out.daily.size() != 10 || out.daily[4] != '-' || out.daily[7] != '-'))
        return bad("a daily that is not a date");
    // Two words of 16 hex digits. One of them may be zero, but not both.
    if (!j.contains("random") || !j["random"].is_array() || j["random"].size() != 2 ||
        !readHex(j["random"][0], out.random[0]) || !readHex(j["random"][1], out.random[1]) ||
        (out.random[0] == 0 && out.random[1] == 0))
        return bad("no random state");
    int64_t w = 0, h = 0;
    if (!j.contains("screen") || !j["screen"].is_array() || j["screen"].size() != 2 ||
        !wholeIn(j["screen"][0], 16, 16384, w) || !wholeIn(j["screen"][1], 16, 16384, h))
        return bad("no screen size");
    out.width = int(w);
    out.height = int(h);
    const Json* t = j.contains("time") ? &j["time"] : nullptr;
    double clock[6] = {};
    // The size is checked before index 6 is touched, and the frame count is read apart from the
    // rest because it is an integer.
    bool timeOk = t && t->is_array() && t->size() == 7 && wholeIn((*t)[6], 0, int64_t(1) << 40, out.frameCount);
    for (size_t i = 0; timeOk && i < 6; ++i) timeOk = finite((*t)[i], clock[i]) && clock[i] >= 0 && clock[i] < 1e9;
    // The clock values are already known to be 0 or more; on top of that the fixed step must be
    // above zero and the time scale at most 100.
    if (!timeOk || clock[5] <= 0 || clock[4] > 100) return bad("no time");
    out.time = clock[0];
    out.unscaledTime = clock[1];
    out.fixedTime = clock[2];
    out.fixedAccumulator = clock[3];
    out.timeScale = float(clock[4]);
    out.fixedDeltaTime = float(clock[5]);
    if (!text_("record", out.record, true) || !text_("settings", out.settings, true)) return bad("no record or settings");
    if (!text_("services", out.services, true)) return bad("no services");
    // The key's presence is itself the rebuilt flag; a first build has no such object.
    if (auto it = j.find("rebuilt"); it != j.end()) {
        const Json& b = *it;
        out.rebuilt = true;
        // The order within this chain matters: b is const, and looking up a missing key in a const
        // object is undefined, so contains comes before the lookup of its key.
        if (!b.is_object() || !b.contains("inFrame") || !b["inFrame"].is_boolean() || !b.contains("soundPaused") ||
            !b["soundPaused"].is_boolean() || !b.contains("ids") || !b["ids"].is_array() || b["ids"].size() != 5 ||
            !readValueRuns(b["ids"][0], out.ids.generations) || !readStepRuns(b["ids"][1], out.ids.free) ||
            !readValueRuns(b["ids"][2], out.ids.asideGenerations) || !readStepRuns(b["ids"][3], out.ids.asideFree) ||
            !readIds(b["ids"][4], out.ids.kept) ||
            !b.contains("ads") || !b["ads"].is_array() || b["ads"].size() > 16)
            return bad("no start of a scene built again");
        // Optional, matching rebuiltJson: absent means nothing was held, but a malformed one
        // refuses the whole recording.
        if (auto in = b.find("input"); in != b.end() && !readHeld(*in, out.held))
            return bad("no start of a scene built again");
        if (auto e = b.find("entry"); e != b.end()) {
            if (!e->is_string() || !knownEntry(e->get<std::string>())) return bad("no start of a scene built again");
            out.entry = e->get<std::string>();
        }
        out.builtInFrame = b["inFrame"].get<bool>();
        out.soundPaused = b["soundPaused"].get<bool>();
        for (const Json& a : b["ads"]) {
            int64_t v = 0;
            if (!wholeIn(a, INT32_MIN, INT32_MAX, v)) return bad("no start of a scene built again");
            out.ads.push_back(v);
        }
    }

    const Json* times = j.contains("frameTimes") ? &j["frameTimes"] : nullptr;
    if (!times || !times->is_array() || times->size() % 2 != 0) return bad("no frame times");
    for (size_t i = 0; i < times->size(); i += 2) {
        double us = 0;
        int64_t count = 0;
        // A frame lasts at most 10 seconds (1e7 microseconds). The sum of the counts is checked
        // before the insert, so the list cannot grow past kMaxFrames.
        if (!finite((*times)[i], us) || us < 0 || us > 1e7 || !wholeIn((*times)[i + 1], 1, kMaxFrames, count) ||
            int64_t(out.frameTimes.size()) + count > kMaxFrames)
            return bad("a frame time out of range");
        out.frameTimes.insert(out.frameTimes.end(), size_t(count), float(us / 1e6));
    }
    // From here on this bounds the frame numbers of inputs, game start, end and scores.
    const int64_t frames = int64_t(out.frameTimes.size());

    const Json* ins = j.contains("inputs") ? &j["inputs"] : nullptr;
    if (!ins || !ins->is_array() || ins->size() > kMaxInputs) return bad("no inputs");
    int64_t frame = 0;
    for (const Json& e : *ins) {
        int64_t d = 0;
        if (!e.is_array() || e.size() < 2 || !wholeIn(e[0], 0, kMaxFrames, d) || !e[1].is_string() ||
            e[1].get_ref<const std::string&>().size() != 1)
            return bad("an input that is not one");
        // Differences are 0 or more, so frames cannot go backwards. The total cannot overflow
        // either, as it is checked against frames after each addition.
        frame += d;
        if (frame >= frames) return bad("an input after the last frame");
        RecordedInput in;
        in.frame = frame;
        // Any character may be cast, since the enum's underlying type is char; an unknown letter
        // falls to the default case and is refused.
        in.kind = RecordedInput::Kind(e[1].get_ref<const std::string&>()[0]);
        // Reads the one or two integers after the kind into a and b. Both share one range, so
        // cases that need a tighter limit test in.a or in.b afterwards.
        auto ints = [&](size_t count, int64_t lo, int64_t hi) {
            if (e.size() < 2 + count) return false;
            int64_t v = 0;
            if (count > 0) {
                if (!wholeIn(e[2], lo, hi, v)) return false;
                in.a = v;
            }
            if (count > 1) {
                if (!wholeIn(e[3], lo, hi, v)) return false;
                in.b = v;
            }
            return true;
        };
        // Also checks the entry's length: the two coordinates at position at must be its last
        // values.
        auto point = [&](size_t at) {
            double x = 0, y = 0;
            if (e.size() != at + 2 || !finite(e[at], x) || !finite(e[at + 1], y) || std::fabs(x) > 1e6 ||
                std::fabs(y) > 1e6)
                return false;
            in.at = {float(x), float(y)};
            return true;
        };
        bool ok = false;
        switch (in.kind) {
            case RecordedInput::Touch:
                // The shared range of 0 to 1000 is narrowed to fingers 0 to 63 and phases 0 to 4.
                // Since && goes left to right, a and b are set by then. point(4) makes the length
                // exactly 6.
                ok = ints(2, 0, 1000) && in.a < 64 && in.b <= 4 && point(4);
                break;
            // Buttons 0 to 2 with a state of 0 or 1.
            case RecordedInput::MouseButton: ok = e.size() == 4 && ints(2, 0, 2) && in.b <= 1; break;
            case RecordedInput::MouseMove: ok = point(2); break;
            case RecordedInput::Back: ok = e.size() == 2; break;
            case RecordedInput::Screen: ok = e.size() == 4 && ints(2, 16, 16384); break;
            case RecordedInput::Nav: ok = e.size() == 3 && ints(1, 0, 6); break;
            case RecordedInput::Focus: ok = e.size() == 3 && ints(1, 0, 1); break;
            case RecordedInput::Press:
                ok = e.size() == 5 && ints(2, 0, int64_t(UINT32_MAX)) && e[4].is_string() &&
                     e[4].get_ref<const std::string&>().size() <= 512;
                // Copied only after the checks, because get would throw on a value that is not a
                // string.
                if (ok) in.text = e[4].get<std::string>();
                break;
            case RecordedInput::Ad:
                ok = e.size() == 3 && e[2].is_string() && e[2].get_ref<const std::string&>().size() <= 512;
                if (ok) in.text = e[2].get<std::string>();
                break;
            default: ok = false;
        }
        if (!ok) return bad("an input that is not one");
        out.inputs.push_back(std::move(in));
    }
    // An empty list of frame times ends here: the range is then 0 to -1, which no number
    // satisfies.
    if (!j.contains("game") || !wholeIn(j["game"], 0, frames - 1, out.gameFrame)) return bad("no start of the game");
    if (!j.contains("end") || !wholeIn(j["end"], out.gameFrame, frames - 1, out.endFrame))
        return bad("no end of the game");
    const Json* s = j.contains("scores") ? &j["scores"] : nullptr;
    if (!s || !s->is_array() || int64_t(s->size()) > frames) return bad("no scores");
    // Starts at the mode choice and moves up with the entries, so scores run from gameFrame to
    // endFrame. Two entries may share a frame.
    int64_t last = out.gameFrame;
    for (const Json& e : *s) {
        int64_t f = 0, v = 0;
        if (!e.is_array() || e.size() != 2 || !wholeIn(e[0], last, out.endFrame, f) ||
            !wholeIn(e[1], 0, int64_t(INT32_MAX), v))
            return bad("a score out of order");
        last = f;
        out.scores.emplace_back(f, v);
    }
    return true;
}

// [SECTION] the recorder

const char* GameRecorder::build() { return kBuild; }

const char* GameRecorder::modeName(int modeIndex) {
    return GameMode::name(modeIndex);
}

// The world keeps a plain pointer and any earlier observer is replaced, so the recorder has to
// outlive the world's calls to it. Recording itself starts at the next build of the game scene.
void GameRecorder::attach(World& w) { w.observer = this; }

// Null both when nothing observes the world and when the observer is of another type.
GameRecorder* GameRecorder::of(World& w) { return dynamic_cast<GameRecorder*>(w.observer); }

void GameRecorder::sceneBuilding(World& w, std::string_view name) {
    // Every build of the game scene starts a recording: its play depends on no earlier frame, only on
    // the state the build starts from, which the recording carries.
    const bool rebuilt = started_;
    // Any scene sets this, so a game scene built after a different scene counts as rebuilt too.
    started_ = true;
    inGame_ = false;
    recording_ = name == "Game";
    // Leaving for another scene stops the recording but keeps rec_ and the reports already made.
    if (!recording_) return;
    Recording fresh;
    // The services belong to the launch, not to a scene, so they survive the reset. The two
    // vectors are moved over and cleared so their memory is used again.
    fresh.services = std::move(rec_.services);
    fresh.frameTimes = std::move(rec_.frameTimes);
    fresh.frameTimes.clear();
    fresh.inputs = std::move(rec_.inputs);
    fresh.inputs.clear();
    rec_ = std::move(fresh);
    full_ = tooled_ = false;
    scores_.clear();
    rec_.build = kBuild;
    rec_.random[0] = w.random.stateWord(0);
    rec_.random[1] = w.random.stateWord(1);
    // width_ and height_ remember the size last recorded, so beforeFrame adds a Screen input only
    // when it changes.
    rec_.width = width_ = w.screen.width;
    rec_.height = height_ = w.screen.height;
    rec_.time = w.time.time;
    rec_.unscaledTime = w.time.unscaledTime;
    rec_.fixedTime = w.time.fixedTime;
    rec_.fixedAccumulator = w.time.fixedAccumulator;
    rec_.timeScale = w.time.timeScale;
    rec_.fixedDeltaTime = w.time.fixedDeltaTime;
    rec_.frameCount = w.time.frameCount;
    // Without a platform or store both texts stay empty, which fromJson accepts.
    if (w.platform && w.platform->store) {
        // Who the player is stays out: a kept recording is served to anyone, and play never reads it.
        rec_.record = User::withoutIdentity(w.platform->store->get("saveData").value_or(""));
        rec_.settings = w.platform->store->get("settings").value_or("");
    }
    // The estimate starts with the fixed part and the three texts as they will look when escaped;
    // inputs, frame times and scores add to it later.
    bytes_ = kHeaderBytes + textSize(rec_.record) + textSize(rec_.settings) + textSize(rec_.services);
    if (rebuilt) {
        rec_.rebuilt = true;
        rec_.builtInFrame = w.time.frameInProgress;
        rec_.ids = w.idState();
        if (AdManager::instance) rec_.ads = AdManager::instance->carried();
        rec_.soundPaused = w.audio().paused();
        rec_.entry = w.sceneEntry();
        rec_.held = w.input.held();
        // Has to follow the assignments above, as it measures them. The 12 covers the key, its
        // quotes and colon, and a comma.
        bytes_ += rebuiltJson(rec_).dump().size() + 12;
    }
    if (bytes_ > kMaxBytes) full_ = true;
}

void GameRecorder::setServices(std::string scenario) {
    // Takes out the old text's share and adds the new one's. When nothing is recorded there is no
    // share to correct; sceneBuilding counts the services itself.
    if (recording_) bytes_ = bytes_ - textSize(rec_.services) + textSize(scenario);
    rec_.services = std::move(scenario);
    if (bytes_ > kMaxBytes || rec_.services.size() > kMaxTextField) full_ = true;
}

void GameRecorder::add(RecordedInput in) {
    // Once full, later inputs are dropped as well: a recording with a gap would replay differently
    // from the play.
    if (!recording_ || full_) return;
    // The entry's own text and its comma: the recording's size is known as it grows (a replay
    // that writes no text keeps no count).
    if (writing_) bytes_ += inputSize(in, rec_.inputs.empty() ? 0 : rec_.inputs.back().frame) + 1;
    if (bytes_ > kMaxBytes || rec_.inputs.size() >= kMaxInputs) {
        full_ = true;
        return;
    }
    rec_.inputs.push_back(std::move(in));
}

void GameRecorder::pressed(World& w, const GameObject& button) {
    // frames() is the index the coming frame will get, because its time is not in the list yet.
    // After 10 frames a press belongs to frame 10.
    add({frames(), RecordedInput::Press, int64_t(button.id().index), int64_t(button.id().generation), {}, button.path()});
}

void GameRecorder::adDriven(std::string_view event) {
    add({frames(), RecordedInput::Ad, 0, 0, {}, std::string(event)});
}

void GameRecorder::beforeFrame(World& w, float realDelta) {
    if (!recording_ || full_) return;
    // Taken once, before the frame's time is appended, so all inputs below carry this frame's own
    // index.
    const int64_t f = frames();
    if (w.screen.width != width_ || w.screen.height != height_) {
        width_ = w.screen.width;
        height_ = w.screen.height;
        add({f, RecordedInput::Screen, width_, height_, {}, {}});
    }
    const Input& in = w.input;
    in.forEachQueuedTouch([&](const Input::QueuedTouch& t) {
        add({f, RecordedInput::Touch, t.finger, int(t.phase), t.pixel, {}});
    });
    for (int b = 0; b < Input::kMouseButtons; ++b) {
        // Down goes before up, so a button pressed and let go between two frames is recorded as a
        // press followed by a release.
        if (in.mouseQueuedDown(b)) add({f, RecordedInput::MouseButton, b, 1, {}, {}});
        if (in.mouseQueuedUp(b)) add({f, RecordedInput::MouseButton, b, 0, {}, {}});
    }
    Vec2 mouse;
    if (in.mouseQueuedMove(mouse)) add({f, RecordedInput::MouseMove, 0, 0, mouse, {}});
    if (in.backKeyQueued()) add({f, RecordedInput::Back, 0, 0, {}, {}});
    for (int i = 0; i < in.navKeysQueued(); ++i) add({f, RecordedInput::Nav, int(in.navKeyQueued(i)), 0, {}, {}});
    for (bool focus : w.queuedFocus()) add({f, RecordedInput::Focus, focus ? 1 : 0, 0, {}, {}});
    // One of the adds above may have hit a limit; the frame's time is then left out too.
    if (full_) return;
    // A repeated time only raises the count of its run, so it costs nothing more here; kFrameBytes
    // already allows for a long count.
    if (rec_.frameTimes.empty() || rec_.frameTimes.back() != realDelta) bytes_ += kFrameBytes;
    if (bytes_ > kMaxBytes || f >= kMaxFrames) {
        full_ = true;
        return;
    }
    rec_.frameTimes.push_back(realDelta);
}

void GameRecorder::afterFrame(World& w) {
    if (!recording_ || !inGame_ || full_) return;
    GameManager* gm = GameManager::instance;
    // Only changes are logged, so a game that stays at 0 has no entries and its score() is 0.
    if (!gm || gm->TTL_FRUITS_CUT == lastScore_) return;
    lastScore_ = gm->TTL_FRUITS_CUT;
    // beforeFrame has already appended this frame's time, so its index is one less than the count.
    scores_.emplace_back(frames() - 1, lastScore_);
    bytes_ += kScoreBytes;
}

void GameRecorder::gameStarted(World& w, int modeIndex) {
    if (!recording_ || full_) return;
    inGame_ = true;
    // A second game in the same scene gets a fresh score timeline, while inputs and frame times
    // keep running from the scene's build.
    lastScore_ = 0;
    scores_.clear();
    // The mode is chosen inside a frame: the one whose time was taken last.
    rec_.gameFrame = frames() - 1;
    rec_.mode = modeName(modeIndex);
    // Covers a game started before any frame was watched, where the count minus one gives -1.
    if (rec_.gameFrame < 0) rec_.gameFrame = 0;
}

void GameRecorder::gameContinued() {
    // Needs an earlier report, since there is otherwise no game over to undo. scores_ and
    // lastScore_ are left alone, so the timeline goes on where it stopped.
    if (!recording_ || full_ || reports_.empty()) return;
    inGame_ = true;
}

void GameRecorder::scoreReported(World& w, int64_t score) {
    // Cleared before the early return, so a report that is not recorded cannot be paired with the
    // previous game's text.
    last_.clear();
    if (!recording_ || !inGame_ || full_) return;
    // A further report is ignored until gameStarted or gameContinued sets this again.
    inGame_ = false;
    int64_t frame = frames() - 1;
    // The score can change in the very frame that ends the game, before afterFrame sees it. This
    // entry makes the timeline end on the reported score.
    if (score != lastScore_) scores_.emplace_back(frame, score);
    Report r;
    r.frame = frame;
    r.gameFrame = rec_.gameFrame;
    r.mode = rec_.mode;
    r.scores = scores_;
    reports_.push_back(r);
    rec_.daily = daily_;
    rec_.endFrame = frame;
    rec_.scores = scores_;
    // The report above is kept even with writing off; only the text is skipped.
    if (!writing_) return;
    last_ = rec_.toJson();
    // bytes_ is an estimate, so the finished text is measured as well. One over the limit would be
    // refused by fromJson and is dropped.
    if (last_.size() > kMaxBytes) {
        last_.clear();
        full_ = true;
    }
}

}  // namespace zest
