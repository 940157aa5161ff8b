/*
 * Holds the player's settings and carries a change made on the screen through one path: a setter
 * alters a field, then `changed` applies the settings to the world, refreshes the screen and saves
 * them. Loading and applying are static, so they need no component. The mute runs the other way:
 * the audio's pause comes first and the stored setting follows it.
 */
#include "ui/SettingsManager.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "ui/Texts.hpp"

namespace zest {

SettingsManager* SettingsManager::instance = nullptr;

namespace {

KeyValueStore* storeOf(const World& w) { return w.platform->store; }

// Rounds instead of truncating, so a product a hair under 70 still reads 70%.
std::string percent(float v) { return std::to_string(int(std::lround(v * 100))) + "%"; }

}  // namespace

SettingsManager::~SettingsManager() {
    if (instance == this) instance = nullptr;
}

PlayerSettings SettingsManager::load(World& w) {
    std::vector<std::string> problems;
    PlayerSettings s = PlayerSettings::load(storeOf(w), problems, w.platform->clock->utcMicros());
    // Problems are only logged; the settings that came back are used all the same.
    for (const std::string& p : problems) w.log.line("Settings: " + p);
    return s;
}

bool SettingsManager::reducedMotionOf(const World& w, const PlayerSettings& s) {
    return s.reducedMotion.value_or(w.platform->prefersReducedMotion);
}

void SettingsManager::apply(World& w, const PlayerSettings& s) {
    AudioSystem& audio = w.audio();
    audio.setGroupVolume(AudioGroup::Music, s.musicVolume);
    audio.setGroupVolume(AudioGroup::Effects, s.effectsVolume);
    audio.setPaused(s.muted);
    const bool reduced = reducedMotionOf(w, s);
    w.renderables().reducedMotion = reduced;
    w.renderables().particleDensity = reduced ? kReducedParticles : 1.0f;
    w.ui().textScale = s.largerText ? kLargerTextScale : 1.0f;
    // Affects only texts looked up from now on; labels already made keep their language until
    // Texts::relabel.
    Texts::use(languageOf(w, s));
}

std::string SettingsManager::languageOf(const World& w, const PlayerSettings& s) {
    // A stored code goes through `match` too, so one without a table ends as English.
    if (!s.language.empty()) return Texts::match(s.language);
    return Texts::match(w.platform ? w.platform->language : std::string());
}

void SettingsManager::nextLanguage() {
    const auto& list = Texts::languages();
    const std::string now = languageOf(world(), settings);
    size_t i = 0;
    while (i < list.size() && now != list[i].code) ++i;
    // Wraps at the end of the list: from "de" at index 1, (1 + 1) % 2 gives 0, which is "en".
    settings.language = list[(i + 1) % list.size()].code;
    changed();
    // Has to follow `changed`, which puts the new language in use; before it, the labels would be
    // written in the old one.
    Texts::relabel(world());
}

void SettingsManager::Awake() {
    // The first to wake takes the place, and only its holder clears it again.
    if (!instance) instance = this;
    showValues();
}

void SettingsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SettingsManager::OpenSettings() {
    showValues();
    if (SettingsUI) SettingsUI->SetActive(true);
}

void SettingsManager::CloseSettings() {
    if (SettingsUI) SettingsUI->SetActive(false);
}

bool SettingsManager::isOpen() const { return SettingsUI && SettingsUI->activeInHierarchy(); }

bool SettingsManager::backKey() {
    if (!isOpen()) return false;
    CloseSettings();
    return true;
}

void SettingsManager::setMusicVolume(float v) {
    settings.musicVolume = PlayerSettings::stepVolume(v, 0);
    changed();
}

void SettingsManager::setEffectsVolume(float v) {
    settings.effectsVolume = PlayerSettings::stepVolume(v, 0);
    changed();
}

void SettingsManager::setVibration(bool on) {
    settings.vibration = on;
    changed();
}

void SettingsManager::setReducedMotion(bool on) {
    // Once set, the player's choice overrides the system's wish, even when the two agree.
    settings.reducedMotion = on;
    changed();
}

void SettingsManager::setLargerText(bool on) {
    settings.largerText = on;
    changed();
}

void SettingsManager::muteChanged() {
    const bool muted = world().audio().paused();
    // Without a difference there is nothing to keep, so the store is not written.
    if (muted == settings.muted) return;
    settings.muted = muted;
    if (!settings.save(storeOf(world()))) world().log.line("Settings: the mute could not be saved on this device");
}

void SettingsManager::changed() {
    World& w = world();
    // Has to come before `apply`, which sets the audio's pause from this field and would undo the
    // toggle with an old value.
    settings.muted = w.audio().paused();  // the mute toggle rules the pause
    apply(w, settings);
    showValues();
    if (!settings.save(storeOf(w))) w.log.line("Settings: the settings could not be saved on this device; they hold for this play");
}

void SettingsManager::showValues() {
    if (MusicValue) MusicValue->text = percent(settings.musicVolume);
    if (EffectsValue) EffectsValue->text = percent(settings.effectsVolume);
    if (MusicLevel) MusicLevel->fillAmount = settings.musicVolume;
    if (EffectsLevel) EffectsLevel->fillAmount = settings.effectsVolume;
    if (VibrationToggle) VibrationToggle->SetIsOnWithoutNotify(settings.vibration);
    // Shows what is in effect, not the bare choice, which may still be unset.
    if (ReducedMotionToggle) ReducedMotionToggle->SetIsOnWithoutNotify(reducedMotionOf(world(), settings));
    if (LargerTextToggle) LargerTextToggle->SetIsOnWithoutNotify(settings.largerText);
    if (LanguageValue) LanguageValue->text = Texts::nameOf(languageOf(world(), settings));
}

}  // namespace zest
