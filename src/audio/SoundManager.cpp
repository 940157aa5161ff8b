/*
 * Plays named clips through the AudioSource components of its own object. Start collects these
 * channels and builds the name index; each request then selects a channel, may change its pitch
 * and starts a one-shot there. The index holds positions in `SoundFiles`, so that list must not be
 * reordered or shortened after Start.
 */
#include "audio/SoundManager.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"

namespace zest {

SoundManager* SoundManager::Instance = nullptr;

SoundManager::~SoundManager() {
    if (Instance == this) Instance = nullptr;
}

void SoundManager::Start() {
    audioSrcs.clear();
    gameObject().GetComponents(audioSrcs);
    if (!Instance) {
        Instance = this;
    } else if (Instance != this) {
        world().Destroy(gameObject());
    }
    ClipIndex.clear();
    // Empty entries are skipped, and of two clips with the same name the first keeps it, as
    // emplace never overwrites.
    for (size_t i = 0; i < SoundFiles.size(); ++i)
        if (SoundFiles[i]) ClipIndex.emplace(SoundFiles[i]->name, int(i));
    SelectAudioSource();
}

void SoundManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Takes the first idle channel. When all are busy it falls back to the first one, and without
// channels the selection is null, which the callers check.
void SoundManager::SelectAudioSource() {
    selectedAudio = audioSrcs.empty() ? nullptr : audioSrcs.front();
    for (AudioSource* s : audioSrcs) {
        if (!s->isPlaying()) {
            selectedAudio = s;
            return;
        }
    }
}

void SoundManager::playOn(std::string_view clip, float volume) {
    auto it = ClipIndex.find(clip);
    if (it == ClipIndex.end()) {
        // The insertion succeeds only the first time a name is seen, which limits the log to one
        // line per name.
        if (reportedMissing_.emplace(clip).second)
            world().log.line("No sound clip named \"" + std::string(clip) + "\"; nothing is played");
        return;
    }
    if (selectedAudio) selectedAudio->PlayOneShot(SoundFiles[size_t(it->second)], volume);
}

void SoundManager::PlaySound(std::string_view clip, float volume, bool PitchChange) {
    // An unknown name is turned away before a channel is selected, so it changes no pitch and uses
    // up no random number.
    if (!hasClip(clip)) {
        playOn(clip, volume);  // logs the unknown name once
        return;
    }
    SelectAudioSource();
    if (PitchChange && selectedAudio) selectedAudio->pitch = world().random.Range(0.8f, 1.2f);
    playOn(clip, volume);
}

void SoundManager::PlayRandomSound(const std::vector<std::string>& Clips, float volume, bool PitchChange) {
    // An empty list has no clip to draw an index for.
    if (Clips.empty()) return;
    SelectAudioSource();
    if (PitchChange && selectedAudio) selectedAudio->pitch = world().random.Range(0.8f, 1.2f);
    playOn(Clips[size_t(world().random.Range(0, int(Clips.size())))], volume);
}

void SoundManager::PlayRepeatingSound(std::string clip, float time, int reapeatNumber) {
    StartCoroutine(FadeRemainder(std::move(clip), time, reapeatNumber));
}

// The coroutine outlives the call that starts it, so it owns its copy of the name. A count of zero
// or less plays nothing.
Routine SoundManager::FadeRemainder(std::string clip, float time, int reapeatNumber) {
    for (int played = 0; played < reapeatNumber; ++played) {
        PlaySound(clip, 1, false);
        co_await WaitForSecondsRealtime{time};
    }
}

void SoundManager::fields(FieldVisitor& in) {
    std::vector<std::string> names;
    names.reserve(SoundFiles.size());
    // A null clip becomes an empty name, so the names keep the positions of `SoundFiles`.
    for (auto& c : SoundFiles) names.push_back(c ? c->name : std::string());
    in.field("SoundFiles", names);
}

}  // namespace zest
