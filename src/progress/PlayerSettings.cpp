/*
 * Turns the player's settings into JSON and back and moves them through the key-value store.
 * Loading reads the stored text over a default record, taking each good value and describing each
 * bad one. If anything was bad, the raw text is copied aside before the record is returned, since
 * a later save writes over the same key. Volumes are rounded on reading, stepping and writing, so
 * they stay on whole tenths.
 */
#include "progress/PlayerSettings.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/KeyValueStore.hpp"
#include "progress/KeptAside.hpp"

namespace zest {

namespace {

using Json = nlohmann::ordered_json;

float tenths(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 10.0f) / 10.0f; }
/// The stored number of a volume: a whole number of tenths, written as the decimal it is (0.7).
double stored(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 10.0f) / 10.0; }

}  // namespace

std::string PlayerSettings::toJson() const {
    Json j = Json::object();
    // The division by ten is done in double, so 0.7f is written as 0.7 and not as the longer
    // decimal that a widened float would give.
    j["musicVolume"] = stored(musicVolume);
    j["effectsVolume"] = stored(effectsVolume);
    j["vibration"] = vibration;
    if (reducedMotion) j["reducedMotion"] = *reducedMotion;
    j["largerText"] = largerText;
    j["muted"] = muted;
    if (!language.empty()) j["language"] = language;
    return j.dump();
}

bool PlayerSettings::fromJson(std::string_view text, PlayerSettings& out, std::vector<std::string>& problems) {
    const size_t before = problems.size();
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problems.push_back(j.is_discarded() ? "the stored settings are not JSON" : "the stored settings are not a JSON object");
        return false;
    }
    // Callers test that the key exists first: [] on this non-const object would otherwise add it
    // with a null value.
    auto damaged = [&](const char* key, const char* want) {
        problems.push_back(std::string("the setting \"") + key + "\" is damaged (" + want + " expected, found " +
                           j[key].dump() + "); it is back to its default");
    };
    auto volume = [&](const char* key, float& v) {
        if (!j.contains(key)) return;
        const Json& x = j[key];
        // The range is tested before rounding, so 1.04 is reported as damaged although it would
        // round to 1, while 0.26 is quietly taken as 0.3.
        if (x.is_number() && x.get<double>() >= 0 && x.get<double>() <= 1)
            v = tenths(x.get<float>());
        else
            damaged(key, "a number from 0 to 1");
    };
    auto flag = [&](const char* key, auto&& set) {
        if (!j.contains(key)) return;
        if (j[key].is_boolean())
            set(j[key].get<bool>());
        else
            damaged(key, "true or false");
    };
    volume("musicVolume", out.musicVolume);
    volume("effectsVolume", out.effectsVolume);
    flag("vibration", [&](bool b) { out.vibration = b; });
    flag("reducedMotion", [&](bool b) { out.reducedMotion = b; });
    flag("largerText", [&](bool b) { out.largerText = b; });
    flag("muted", [&](bool b) { out.muted = b; });
    if (j.contains("language")) {
        const Json& x = j["language"];
        if (x.is_string() && x.get<std::string>().size() <= 16)
            out.language = x.get<std::string>();
        else
            damaged("language", "a language code");
    }
    return problems.size() == before;
}

PlayerSettings PlayerSettings::load(KeyValueStore* store, std::vector<std::string>& problems, int64_t utcMicros) {
    PlayerSettings s;
    std::optional<std::string> text = store ? store->get(kKey) : std::nullopt;
    // A failed read has still put the good values into s, so s is the result on both paths. Past
    // this line the store cannot be null, because a null store gives no text.
    if (!text || fromJson(*text, s, problems)) return s;
    // Keep the damaged text before a change of a setting overwrites it.
    KeptAside::Result kept = KeptAside::keep(*store, kKey, *text, utcMicros);
    if (!kept.kept)
        problems.push_back("the stored settings could not be kept aside");
    else
        problems.push_back(std::string("the stored settings ") + (kept.already ? "are kept already" : "were kept") +
                           " under \"" + kept.key + "\"");
    for (const std::string& removed : kept.removed) problems.push_back("an older copy, \"" + removed + "\", made room");
    return s;
}

bool PlayerSettings::save(KeyValueStore* store) const {
    return store && store->set(kKey, toJson()) && store->flush();
}

// Rounding before the step keeps float error from building up over many steps, and rounding after
// it applies the limits: 0.9 moved by 3 becomes 1.2 and ends at 1.
float PlayerSettings::stepVolume(float volume, int steps) { return tenths(tenths(volume) + float(steps) * kVolumeStep); }

}  // namespace zest
