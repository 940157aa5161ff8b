#pragma once
// The single sound manager: every short sound of the game is a named clip played once on the first
// free sound channel of the manager's object, optionally at a random pitch. A clip name missing from
// the index is logged once and plays nothing, so the caller's remaining steps still run.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Behaviour.hpp"

namespace zest {

class AudioSource;

class SoundManager : public Behaviour {
    ZEST_COMPONENT(SoundManager)
public:
    static SoundManager* Instance;

    ~SoundManager() override;

    std::vector<AudioClipRef> SoundFiles;  ///< every clip the game plays; a clip's name is its key

    void Start() override;
    void OnDestroy() override;

    void PlaySound(std::string_view clip, float volume, bool PitchChange);
    void PlayRandomSound(const std::vector<std::string>& Clips, float volume, bool PitchChange);
    /// Plays `clip` `reapeatNumber` times, `time` seconds of real time apart (also while paused).
    void PlayRepeatingSound(std::string clip, float time, int reapeatNumber);

    bool hasClip(std::string_view clip) const { return ClipIndex.find(clip) != ClipIndex.end(); }
    const std::vector<AudioSource*>& channels() const { return audioSrcs; }
    const AudioSource* selectedChannel() const { return selectedAudio; }

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    void SelectAudioSource();
    void playOn(std::string_view clip, float volume);
    Routine FadeRemainder(std::string clip, float time, int reapeatNumber);

    std::map<std::string, int, std::less<>> ClipIndex;
    std::vector<AudioSource*> audioSrcs;
    AudioSource* selectedAudio = nullptr;
    std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace zest
