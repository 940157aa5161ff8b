/*
 * Reads a services scenario from JSON text into a `Scenario`. `parseScenario` checks the nesting,
 * then the syntax, and hands the tree to `parseJson`, which goes through it section by section.
 * The small readers share one convention: a missing key succeeds and keeps the value already
 * there, while a wrong type fills `error` and returns false. Reading stops at the first mistake,
 * and what was read before it is already in the `Scenario`, so after a failure its contents are a
 * mixture.
 */
#include "platform/services/simulated/Scenario.hpp"
#include "platform/JsonNesting.hpp"

#include <nlohmann/json.hpp>

namespace zest::services::sim {

using nlohmann::json;

namespace {

// The error text in `readPlan` spells out the same words, so a new result has to be added in both
// places.
const char* const kResults[] = {"ok", "failed", "cancelled", "throttled", "pending", "manual"};

// Reads a plan over the values `plan` already holds, so a partial one is enough: {"frames": 5} on
// a fresh plan means "ok" after five frames.
bool readPlan(const json& j, const char* key, Plan& plan, std::string& error) {
    if (!j.contains(key)) return true;
    const json& p = j[key];
    if (!p.is_object()) {
        error = std::string("\"") + key + "\" must be an object";
        return false;
    }
    if (p.contains("result")) {
        if (!p["result"].is_string()) {
            error = std::string("\"") + key + ".result\" must be a string";
            return false;
        }
        plan.result = p["result"].get<std::string>();
        bool known = false;
        for (const char* r : kResults) known |= plan.result == r;
        if (!known) {
            error =
                std::string("\"") + key + ".result\" is not one of ok, failed, cancelled, throttled, pending, manual";
            return false;
        }
    }
    if (p.contains("frames")) {
        // The type test comes first because `get` throws on a value that is not a number. The
        // range is checked in 64 bits before the value is narrowed to `int`: 1000000 is accepted,
        // 1000001 is refused, and so is 2.0, which the parser holds as a floating-point number.
        if (!p["frames"].is_number_integer() || p["frames"].get<int64_t>() < 0 ||
            p["frames"].get<int64_t>() > 1000000) {
            error = std::string("\"") + key + ".frames\" must be a whole number from 0";
            return false;
        }
        plan.frames = p["frames"].get<int>();
    }
    if (p.contains("error")) {
        if (!p["error"].is_string()) {
            error = std::string("\"") + key + ".error\" must be a string";
            return false;
        }
        plan.error = p["error"].get<std::string>();
    }
    return true;
}

bool readString(const json& j, const char* key, std::string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

// Points `out` at the section, or at an empty object when the key is missing, so callers can look
// up keys without a null check. The empty object is static because the pointer is used after this
// function has returned.
bool section(const json& root, const char* key, const json*& out, std::string& error) {
    static const json empty = json::object();
    out = &empty;
    if (!root.contains(key)) return true;
    if (!root[key].is_object()) {
        error = std::string("\"") + key + "\" must be an object";
        return false;
    }
    out = &root[key];
    return true;
}

bool parseJson(const json& root, Scenario& s, std::string& error) {
    if (!root.is_object()) {
        error = "a services scenario is a JSON object";
        return false;
    }
    const json* sec;
    if (!readPlan(root, "connectivity", s.connectivity, error)) return false;

    if (!section(root, "gameService", sec, error)) return false;
    if (sec->contains("signedIn")) {
        // The comma operator sets the message first and then yields false as the return value; the
        // same form is used for the other checks below.
        if (!(*sec)["signedIn"].is_boolean()) return error = "\"gameService.signedIn\" must be true or false", false;
        s.gameSignedIn = (*sec)["signedIn"].get<bool>();
    }
    if (!readPlan(*sec, "signIn", s.gameSignIn, error) || !readPlan(*sec, "reportScore", s.reportScore, error) ||
        !readString(*sec, "displayName", s.displayName, error) || !readString(*sec, "userId", s.gameUserId, error) ||
        !readString(*sec, "authCode", s.authCode, error))
        return false;

    if (!section(root, "dependencies", sec, error)) return false;
    if (sec->contains("status")) {
        if (!(*sec)["status"].is_string() ||
            !parseDependencyStatus((*sec)["status"].get<std::string>(), s.dependencies))
            return error = "\"dependencies.status\" must name a dependency status (e.g. Available)", false;
    }
    if (sec->contains("frames")) {
        if (!(*sec)["frames"].is_number_integer() || (*sec)["frames"].get<int64_t>() < 0)
            return error = "\"dependencies.frames\" must be a whole number from 0", false;
        s.dependencyFrames = (*sec)["frames"].get<int>();
    }

    if (!section(root, "auth", sec, error)) return false;
    if (!readPlan(*sec, "signIn", s.authSignIn, error) || !readString(*sec, "userId", s.authUserId, error) ||
        !readString(*sec, "displayName", s.authDisplayName, error))
        return false;

    if (!section(root, "cloud", sec, error)) return false;
    if (!readPlan(*sec, "read", s.cloudRead, error) || !readPlan(*sec, "write", s.cloudWrite, error)) return false;
    if (sec->contains("nodes")) {
        const json& nodes = (*sec)["nodes"];
        if (!nodes.is_object()) return error = "\"cloud.nodes\" must be an object of paths", false;
        // Each entry maps a path to an object such as {"owner": "u-0001", "value": {"a": 1}}. The
        // value may be of any JSON type, null included, since only the presence of the key is
        // tested; without an owner the field stays empty.
        for (auto& [path, node] : nodes.items()) {
            if (!node.is_object() || !node.contains("value"))
                return error = "cloud node \"" + path + "\" needs an object with \"value\"", false;
            Scenario::Node n;
            if (node.contains("owner")) {
                if (!node["owner"].is_string())
                    return error = "cloud node \"" + path + "\": owner must be a string", false;
                n.owner = node["owner"].get<std::string>();
            }
            // Kept as compact JSON text, so the example above is stored as {"a":1}.
            n.json = node["value"].dump();
            s.nodes[path] = std::move(n);
        }
    }

    if (!section(root, "remoteConfig", sec, error)) return false;
    if (!readPlan(*sec, "fetch", s.fetch, error)) return false;
    // For "defaults" and "activate" only the frame count is kept; a result or an error text given
    // there is checked for its form and then dropped.
    Plan p;
    if (!readPlan(*sec, "defaults", p, error)) return false;
    s.configDefaultsFrames = p.frames;
    // Without this reset an absent "activate" would inherit the frames of "defaults": with 7
    // there, it would also become 7 instead of 1.
    p = Plan{};
    if (!readPlan(*sec, "activate", p, error)) return false;
    s.activateFrames = p.frames;
    if (sec->contains("values")) {
        const json& values = (*sec)["values"];
        if (!values.is_object()) return error = "\"remoteConfig.values\" must be an object", false;
        for (auto& [k, v] : values.items()) {
            // Numbers, null, arrays and objects are refused, because these config values are made
            // only from booleans and strings.
            if (v.is_boolean())
                s.remoteValues[k] = ConfigValue::boolean(v.get<bool>());
            else if (v.is_string())
                s.remoteValues[k] = ConfigValue::string(v.get<std::string>());
            else
                return error = "remote value \"" + k + "\" must be a boolean or a string", false;
        }
    }

    if (!section(root, "firstAds", sec, error)) return false;
    if (!readPlan(*sec, "load", s.firstLoad, error) || !readString(*sec, "initStatus", s.firstInitStatus, error))
        return false;
    if (sec->contains("threaded")) {
        if (!(*sec)["threaded"].is_boolean()) return error = "\"firstAds.threaded\" must be true or false", false;
        s.firstThreaded = (*sec)["threaded"].get<bool>();
    }
    if (!section(root, "secondAds", sec, error)) return false;
    if (!readPlan(*sec, "load", s.secondLoad, error)) return false;
    return true;
}

}  // namespace

bool parseScenario(std::string_view text, Scenario& s, std::string& error) {
    // Measured on the raw text, so a scenario that is nested too deeply is refused before a tree
    // is built from it.
    if (!jsonNestingWithin(text)) {
        error = jsonTooDeep("the services scenario");
        return false;
    }
    // The last argument turns exceptions off: malformed or empty text comes back as a discarded
    // value, which the next check reports.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "the services scenario is not valid JSON";
        return false;
    }
    return parseJson(j, s, error);
}

}  // namespace zest::services::sim
