#pragma once
// A sound channel on a scene object: one main clip (played, looped, paused, stopped) plus any number
// of one-shots mixed over it. Mixed by the AudioSystem; see AudioSystem.hpp for timing.
//
// Rules a caller can rely on:
//  - A source plays only while it is active and enabled. Play, PlayDelayed and PlayOneShot on an
//    inactive source (or one on a template, or without a clip) do nothing; switching the object off
//    silences the source (main clip and one-shots, a short fade, no trace).
//  - `volume`, `pitch` and `mute` are read live by the mixer: they change the main clip and every
//    one-shot still sounding on the channel. Pitch resamples (2 = twice as fast, an octave up).
//  - isPlaying() is true while the main clip plays or waits for its delayed start, or while any
//    one-shot of the channel still sounds, and false while the channel is paused. A sound manager
//    picks "the first channel that is not playing": counting one-shots keeps it from choosing a
//    channel whose one-shot still sounds and retuning that sound with a new random pitch.
//  - Pause holds the main clip and the one-shots; Play on a paused channel resumes where it was (as
//    UnPause does); Play on a playing one restarts the main clip from the start.
//  - Stop ends the main clip and its one-shots and clears the pause.
//  - The global pause (AudioSystem::setPaused) freezes everything without changing these states:
//    isPlaying keeps its value while muted.
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/GameObject.hpp"

namespace zest {

class AudioSystem;

class AudioSource : public Component {
    ZEST_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    /// Copies the settings, not the playback state.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    AudioClipRef clip;         ///< the main clip
    float volume = 1;          ///< 0..1, scales the main clip and the one-shots
    static constexpr float kMinPitch = 1.0f / 64, kMaxPitch = 8;
    float pitch = 1;           ///< playback rate (clamped to kMinPitch..kMaxPitch)
    bool loop = false;
    bool mute = false;         ///< silent but still advancing
    bool playOnAwake = false;  ///< plays when the source first becomes active
    AudioGroup group = AudioGroup::Effects;  ///< whose volume (AudioSystem::setGroupVolume) scales it
    /// When set (music channels), Play/Pause/UnPause/Stop emit "music" trace events under this name
    /// instead of "sound" events.
    std::string traceName;

    void Play();
    /// Starts the main clip after `seconds` of real time (it counts as playing while it waits; its
    /// trace event is emitted when it starts to sound).
    void PlayDelayed(float seconds);
    /// Plays `c` once over whatever the channel plays, at volume × volumeScale and the channel's pitch.
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1);
    void Pause();
    void UnPause();
    void Stop();

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// Playback position of the main clip in seconds (0 when stopped).
    float time() const;
    /// Moves a playing, delayed or paused main clip; ignored when stopped.
    void setTime(float seconds);

protected:
    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool nowActive) override;

private:
    friend class AudioSystem;
    enum class State : uint8_t { Stopped, Delayed, Playing };

    bool accepts() const;
    void startMain(int64_t delayFrames);
    void emitMusic(const char* action) const;
    /// A "sound" trace event: the clip, the volume it plays at, the channel's pitch, the channel and
    /// whether it loops.
    void emitSound(const AudioClip& c, float volumeScale, bool looping) const;

    AudioSystem* system_ = nullptr;
    int index_ = -1;          // position in the system's source list
    AudioClipRef playing_;    // the main clip as started (a later change of `clip` waits for Play)
    State state_ = State::Stopped;
    double position_ = 0;     // in clip samples
    int64_t delayFrames_ = 0; // output frames until a delayed start
    int oneShots_ = 0;        // one-shot voices of this channel still sounding
    bool paused_ = false;
    bool startedLate_ = false;  // a delayed start began during the last mix: trace it
    bool awakePlayed_ = false;
};

}  // namespace zest
