/*
 * Turns the options a session starts from into one line of JSON and back. When recording, prepare
 * has to run before header, because header writes the texts and the clock held in the options and
 * ignores the services and settings paths. readHeader checks such a line and fills the options
 * field by field, so after a failure they can hold a mix of old and new values.
 */
#include "sim/SessionRecording.hpp"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/headless/FixedClock.hpp"
#include "platform/JsonNesting.hpp"
#include "platform/TextFile.hpp"

namespace zest {

namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kFormat = "zestRecording";
constexpr int kVersion = 1;

std::string nowIso() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

bool SessionRecording::prepare(SimOptions& o, std::string& error) {
    std::string text;
    // Text already in the options wins over a path. With neither, the text stays unset and header
    // writes null, which keeps "none" distinct from an empty text.
    if (!o.servicesText && !o.servicesPath.empty()) {
        if (!readTextFile(o.servicesPath, text)) return error = "cannot read services file " + o.servicesPath, false;
        o.servicesText = text;
    }
    if (!o.settingsText && !o.settingsPath.empty()) {
        if (!readTextFile(o.settingsPath, text)) return error = "cannot read settings file " + o.settingsPath, false;
        o.settingsText = text;
    }
    if (o.clock.empty()) o.clock = nowIso();
    return true;
}

std::string SessionRecording::header(const SimOptions& o, const std::string& initialStore) {
    Json h = Json::object();
    h[kFormat] = kVersion;
    h["seed"] = o.seed;
    h["clock"] = o.clock;
    h["width"] = o.width;
    h["height"] = o.height;
    h["scene"] = o.scene;
    h["skill"] = o.skill;
    h["settings"] = o.settingsText ? Json(*o.settingsText) : Json();
    h["services"] = o.servicesText ? Json(*o.servicesText) : Json();
    // With exceptions off, text that does not parse comes back discarded, and an empty object is
    // written instead, since readHeader accepts only an object here.
    Json store = Json::parse(initialStore, nullptr, false);
    h["store"] = store.is_discarded() ? Json::object() : store;
    // Indent -1 keeps everything on one line, and the replace handler substitutes invalid UTF-8,
    // on which dump would otherwise throw.
    return h.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool SessionRecording::readHeader(const std::string& line, SimOptions& o, std::string& error) {
    if (!jsonNestingWithin(line)) return error = jsonTooDeep("the recording's header"), false;
    Json h = Json::parse(line, nullptr, false);
    if (!h.is_object() || !h.contains(kFormat)) return error = "the first line is not the header of a recording", false;
    if (h[kFormat] != kVersion) return error = "a recording of another version (" + h[kFormat].dump() + ")", false;
    // A missing key or a wrong type throws and ends in the catch below; only skill may be absent,
    // and then counts as 0.8.
    try {
        o.seed = h.at("seed").get<uint64_t>();
        o.clock = h.at("clock").get<std::string>();
        if (!FixedClock::parseIso(o.clock)) return error = "the recording's clock is not a UTC time", false;
        o.width = h.at("width").get<int>();
        o.height = h.at("height").get<int>();
        if (o.width < 1 || o.width > 16384 || o.height < 1 || o.height > 16384)
            return error = "the recording's screen size is out of range", false;
        o.scene = h.at("scene").get<std::string>();
        o.skill = h.value("skill", 0.8);
        if (!h.at("settings").is_null()) o.settingsText = h["settings"].get<std::string>();
        if (!h.at("services").is_null()) o.servicesText = h["services"].get<std::string>();
        const Json& store = h.at("store");
        if (!store.is_object()) return error = "the recording's store is not an object", false;
        o.storeText = store.dump();
        o.storePath.clear();
    } catch (const Json::exception& e) {
        return error = std::string("the recording's header is incomplete: ") + e.what(), false;
    }
    return true;
}

}  // namespace zest
