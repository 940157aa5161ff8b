#pragma once
// The software mixer.
//
// Timing (one design for every front end): playback advances by real time in `update`, which the
// World calls once per frame with the frame's real time. `update` renders exactly that many output
// frames (a fractional remainder carries over) through every voice into a ring of mixed samples,
// moving every playback position and delayed start with them. `mix` hands out what `update` has
// rendered, oldest first. So:
//  - without a sink (the headless simulator) nothing calls `mix`, and still a clip's isPlaying ends
//    exactly when its length in real time has passed;
//  - a sink calls `mix(buffer, frames, rate)` after each frame with the frames it wants (about the
//    frame's real time, plus its lead when it starts). When it wants more than `update` rendered,
//    `mix` renders the rest on the spot rather than leave a gap, and the next updates skip that much
//    time: playback then runs ahead of the frame clock by the sink's lead, never behind it, and a
//    sound started during a frame reaches the sink in that frame's mix;
//  - frames nobody takes are kept up to kRingFrames (about 90 ms); older ones are dropped, so a sink
//    that starts late (a browser waiting for a gesture) does not play stale sound.
//
// Voices: a channel's main clip lives in its AudioSource; one-shots and the short fade-outs of
// stopped sounds take voices from a fixed pool of kMaxVoices. When the pool is full a new voice takes
// the place of the oldest one. Mixing allocates nothing and takes no locks; everything runs on the
// frame loop.
//
// Global pause (mute): while paused nothing advances (positions, delayed starts) and the output is
// silence. A main clip started while paused is held and sounds from its start on resume (so a
// start-screen music started while muted begins when sound is switched back on); a one-shot requested
// while paused is dropped, because a held one-shot would burst out late with all the others on resume.
//
// Level: each channel is scaled by its group's volume (music, effects: the player's two sliders),
// the voices are summed and scaled by the master volume; a limiter turns the gain down when
// the sum peaks above 0.7 (within a chunk of 256 frames) and back up over about 0.1 s; a soft clip
// (linear up to 0.5, then a smooth knee towards 0.98) catches the rest, so the output stays below
// full scale however many sounds play, and loud moments get quieter rather than distorted.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.hpp"

namespace zest {

class World;
class AudioSource;

class AudioSystem {
public:
    static constexpr int kMaxVoices = 48;
    static constexpr int kRingFrames = 1 << 12;
    static constexpr int kDefaultRate = 44100;
    static constexpr int kReleaseFrames = 220;  ///< fade-out of a stopped sound (5 ms)

    explicit AudioSystem(World& world);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Advances playback by `realDelta` seconds and renders that much output (see the header).
    void update(float realDelta);
    /// Writes `frames` frames of interleaved stereo: the rendered ones first, then frames rendered
    /// ahead (see the header); returns `frames`. A `sampleRate` other than the current output rate
    /// switches the output rate (the ring is cleared; used once when a device opens).
    int mix(float* interleavedStereo, int frames, int sampleRate);
    /// Frames rendered and not yet taken by `mix`.
    int framesReady() const { return ringCount_; }
    int outputRate() const { return outputRate_; }

    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    /// Silent: every sound keeps its place and state exactly as when mixed (starts, loops and
    /// ends come on the same frames) but no sample is mixed; for replays nobody hears.
    void setSilent(bool silent) { silent_ = silent; }
    void setMasterVolume(float v);
    float masterVolume() const { return master_; }
    /// Scales every channel of `group`, read live like a channel's own volume (0..1, default 1).
    void setGroupVolume(AudioGroup group, float v);
    float groupVolume(AudioGroup group) const { return groups_[size_t(group)]; }

    /// Pool voices in use (one-shots and fade-outs).
    int activeVoices() const;

private:
    friend class AudioSource;
    struct Voice {
        AudioClipRef clip;
        AudioSource* owner = nullptr;  // null: a stopped sound fading out with its frozen gain and step
        double position = 0;
        float volumeScale = 1;
        float gain = 0, step = 0;      // used when owner is null
        float fade = 1, fadeStep = 0;
        uint64_t serial = 0;
        bool loop = false;
        bool active = false;
    };

    void add(AudioSource& s);
    void remove(AudioSource& s);
    void startOneShot(AudioSource& s, const AudioClipRef& c, float volumeScale);
    /// End a channel's main clip or its one-shots, each with a short fade where it sounds.
    void releaseMain(AudioSource& s);
    void releaseOneShots(AudioSource& s);
    Voice& allocVoice();
    void freeVoice(Voice& v);
    void render(int64_t frames);
    void renderChunk(float* out, int n);
    void setOutputRate(int rate);
    float stepFor(float pitch) const;
    float gainOf(const AudioSource& s) const;
    void emitLateStarts();

    World& world_;
    std::vector<AudioSource*> sources_;
    std::array<Voice, kMaxVoices> voices_{};
    std::vector<float> ring_;  // mono mixed output, kRingFrames
    int ringRead_ = 0, ringCount_ = 0;
    double frameRemainder_ = 0;
    int64_t aheadFrames_ = 0;  // rendered by mix beyond the time update has seen
    int outputRate_ = kDefaultRate;
    float master_ = 1;
    std::array<float, 2> groups_{1, 1};
    float limiterGain_ = 1;
    bool paused_ = false;
    bool silent_ = false;
    uint64_t serial_ = 0;
    int lateStarts_ = 0;
};

}  // namespace zest
