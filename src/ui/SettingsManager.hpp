#pragma once
// The settings screen and what it sets: the music and effects volumes, vibration, reduced motion,
// larger text, the language; and the mute of the start screen, which it keeps across launches.
//
// The settings are read from the store when the scene is built and applied to the world at once
// (`apply`), so every controller starts with them; a change on the screen is applied and saved
// under the store's "settings" key at once. The screen opens from the start screen and from the
// pause menu and closes with its close button or the back key; it works with game time stopped.
// One per scene, reached through `instance`.
#include <string>

#include "engine/core/Behaviour.hpp"
#include "progress/PlayerSettings.hpp"

namespace zest {

class Image;
class Text;
class Toggle;
class World;

class SettingsManager : public Behaviour {
    ZEST_COMPONENT(SettingsManager)
public:
    static SettingsManager* instance;

    static constexpr float kLargerTextScale = 1.25f;
    static constexpr float kReducedParticles = 0.3f;

    ~SettingsManager() override;

    // ---- the screen, filled in by the layout
    GameObject* SettingsUI = nullptr;
    Text* MusicValue = nullptr;
    Text* EffectsValue = nullptr;
    Image* MusicLevel = nullptr;    ///< a filled bar
    Image* EffectsLevel = nullptr;  ///< a filled bar
    Toggle* VibrationToggle = nullptr;
    Toggle* ReducedMotionToggle = nullptr;
    Toggle* LargerTextToggle = nullptr;
    Toggle* MuteToggle = nullptr;  ///< the start screen's (on: muted)
    Text* LanguageValue = nullptr;  ///< the language in use, by its own name

    /// The stored settings, with the problems of a damaged text written to the log.
    static PlayerSettings load(World& w);
    /// Puts the settings into effect in `w`: volumes, mute, reduced motion, text size.
    static void apply(World& w, const PlayerSettings& s);
    /// Whether reduced motion is on: the player's choice, else the system's wish.
    static bool reducedMotionOf(const World& w, const PlayerSettings& s);

    void Awake() override;
    void OnDestroy() override;

    void OpenSettings();
    void CloseSettings();
    bool isOpen() const;
    void MusicDown() { setMusicVolume(PlayerSettings::stepVolume(settings.musicVolume, -1)); }
    void MusicUp() { setMusicVolume(PlayerSettings::stepVolume(settings.musicVolume, 1)); }
    void EffectsDown() { setEffectsVolume(PlayerSettings::stepVolume(settings.effectsVolume, -1)); }
    void EffectsUp() { setEffectsVolume(PlayerSettings::stepVolume(settings.effectsVolume, 1)); }
    void setMusicVolume(float v);
    void setEffectsVolume(float v);
    void setVibration(bool on);
    void setReducedMotion(bool on);
    void setLargerText(bool on);
    /// The next language of the interface's tables; every text changes at once.
    void nextLanguage();
    /// The language in use: the player's choice, else the system's.
    static std::string languageOf(const World& w, const PlayerSettings& s);
    /// The mute toggle changed the audio's pause: keep it for the next launch.
    void muteChanged();
    /// The back key while the screen is open closes it; false when it is not open.
    bool backKey();

    bool vibration() const { return settings.vibration; }

    PlayerSettings settings;

private:
    void changed();
    void showValues();
};

}  // namespace zest
