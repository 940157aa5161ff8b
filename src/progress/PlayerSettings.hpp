#pragma once
// The player's settings: the two volumes, vibration, reduced motion, larger text, the mute and the
// language. They are kept in the key-value store under their own key ("settings"), beside the
// player record, as a small JSON object; the record's "saveData" never holds them.
//
// Reading loses nothing: a stored text that is not a JSON object, or that has a damaged value (a
// wrong type, out of range), is kept aside first, as the record's damaged texts are
// ("settings.corrupt.<UTC time>", the newest few); each good value is kept, each damaged one goes
// back to its default, and every problem gets one plain line for the log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class KeyValueStore;

struct PlayerSettings {
    static constexpr const char* kKey = "settings";
    static constexpr float kVolumeStep = 0.1f;

    float musicVolume = 1;    ///< 0..1, in steps of a tenth
    float effectsVolume = 1;  ///< 0..1, in steps of a tenth
    bool vibration = true;
    /// Fewer particles, no shaking, nothing looping. Unset until the player chooses: then the
    /// system's wish (the browser's prefers-reduced-motion) decides.
    std::optional<bool> reducedMotion;
    bool largerText = false;
    bool muted = false;
    /// A language code of the interface's tables ("en", "de"); empty until the player chooses: then
    /// the system's language decides.
    std::string language;

    bool operator==(const PlayerSettings&) const = default;

    /// The stored form: compact JSON, keys in a fixed order, unset choices left out.
    std::string toJson() const;
    /// Reads a stored text over the defaults; false when the text had a problem, each described in
    /// `problems` (the values that could be read are still taken).
    static bool fromJson(std::string_view text, PlayerSettings& out, std::vector<std::string>& problems);

    /// The settings in `store` (defaults when there are none). A damaged text is kept aside, as at
    /// `utcMicros`, before anything else; `problems` gets a line per problem for the log.
    static PlayerSettings load(KeyValueStore* store, std::vector<std::string>& problems, int64_t utcMicros);
    /// Writes and flushes; false when the store refused.
    bool save(KeyValueStore* store) const;

    /// A volume moved by `steps` tenths, kept within 0..1 and on a whole tenth.
    static float stepVolume(float volume, int steps);
};

}  // namespace zest
