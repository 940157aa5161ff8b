/*
 * Forwards each request to the current sound manager, looked up anew per call, so callers need not
 * check whether one exists.
 */
#include "audio/Sound.hpp"

#include "audio/SoundManager.hpp"

namespace zest {

void Sound::Play(std::string_view clip, float volume, bool pitchChange) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(clip, volume, pitchChange);
}

void Sound::PlayRandom(const std::vector<std::string>& clips, float volume, bool pitchChange) {
    if (SoundManager::Instance) SoundManager::Instance->PlayRandomSound(clips, volume, pitchChange);
}

}  // namespace zest
