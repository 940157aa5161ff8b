#include "platform/Settings.hpp"
#include "platform/JsonNesting.hpp"

#include <nlohmann/json.hpp>

#include "platform/TextFile.hpp"

namespace zest {

namespace {
// Built-in values of the game's outside registrations. Published test identifiers and placeholders
// of the registration; an installation overrides them with a settings file.
const std::pair<const char*, const char*> kDefaults[] = {
    // The game server ("http://host:port"); empty: no server, the offline services, no request at all.
    {"serverUrl", ""},
    // The display name asked for when this device's account is made on the server (empty: its choice).
    {"playerName", ""},
    // The longest wait for one answer of the game server, in seconds.
    {"serverTimeoutSeconds", "10"},
    // Only the simulated services' connectivity answer goes here; with a server the check is its health.
    {"connectivityUrl", "https://www.google.com/generate_204"},
    {"gameServiceAppId", "104857600042"},
    {"oauthWebClientId", "104857600042-zest.apps.googleusercontent.com"},
    {"leaderboardClassic", "CgkIqOrwiYQDEAIQAQ"},
    {"leaderboardArcade", "CgkIqOrwiYQDEAIQAg"},
    {"leaderboardDaily", "daily"},  // the game server's board of the daily challenge
    {"admobBanner", "ca-app-pub-3940256099942544/6300978111"},
    {"admobInterstitial", "ca-app-pub-3940256099942544/1033173712"},
    {"admobRewarded", "ca-app-pub-3940256099942544/5224354917"},
    {"secondBanner", "Banner-10001"},
    {"secondInterstitial", "Interstitial-10002"},
    {"secondRewarded", "Rewarded-10003"},
    {"gameServiceDebugLog", "false"},
    {"sweptBlade", "true"},
    {"appCanQuit", "true"},  // false where the game cannot end its application (a web page)
};
const std::string kEmpty;
}  // namespace

Settings::Settings() {
    for (auto& [k, v] : kDefaults) values_[k] = v;
}

const std::string& Settings::get(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? kEmpty : it->second;
}

bool Settings::getBool(std::string_view key) const {
    const std::string& v = get(key);
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

bool Settings::loadJson(std::string_view text, std::string& error) {
    if (!jsonNestingWithin(text)) {
        error = jsonTooDeep("the settings");
        return false;
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "settings are not a JSON object";
        return false;
    }
    std::map<std::string, std::string, std::less<>> next = values_;
    for (auto& [k, v] : j.items()) {
        if (v.is_string())
            next[k] = v.get<std::string>();
        else if (v.is_boolean())
            next[k] = v.get<bool>() ? "true" : "false";
        else {
            error = "setting \"" + k + "\" must be a string or a boolean";
            return false;
        }
    }
    values_ = std::move(next);
    return true;
}

bool Settings::loadFile(const std::string& path, std::string& error) {
    std::string text;
    if (!readTextFile(path, text)) {
        error = "cannot read settings file " + path;
        return false;
    }
    if (!loadJson(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace zest
