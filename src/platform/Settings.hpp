#pragma once
// Identifiers of the game's registrations with outside services (application, OAuth client,
// leaderboards, ad units, the connectivity address), the game server's address and a few switches. Each has a built-in default;
// a settings file (JSON object of strings) overrides them. None of them is a secret.
#include <map>
#include <string>
#include <string_view>

namespace zest {

class Settings {
public:
    Settings();
    /// The value, or "" for an unknown key.
    const std::string& get(std::string_view key) const;
    bool getBool(std::string_view key) const;
    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    /// Reads a JSON object of string (or boolean) values over the defaults. On a bad file the
    /// defaults stay and `error` says why.
    bool loadJson(std::string_view text, std::string& error);
    bool loadFile(const std::string& path, std::string& error);
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace zest
