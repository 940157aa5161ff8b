#pragma once
// Sounds for the game, through the sound manager when there is one (a scene without it is silent).
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class Sound {
public:
    /// `SoundManager::PlaySound` of the scene's sound manager.
    static void Play(std::string_view clip, float volume, bool pitchChange);
    /// `SoundManager::PlayRandomSound` of the scene's sound manager.
    static void PlayRandom(const std::vector<std::string>& clips, float volume, bool pitchChange);
};

}  // namespace zest
