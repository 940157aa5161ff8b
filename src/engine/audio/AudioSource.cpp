/*
 * Front half of a sound channel: it turns requests into state changes and trace events, while the
 * AudioSystem advances positions, counts down delays and ends clips. The two share the private
 * playback fields, so an old main clip is always released through the system before new values are
 * written. Until onAttach registers the source, system_ is null and playback requests return
 * without effect.
 */
#include "engine/audio/AudioSource.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      traceName(o.traceName) {}

AudioSource::~AudioSource() {
    if (system_) system_->remove(*this);
}

void AudioSource::onAttach() {
    system_ = &world().audio();
    system_->add(*this);
}

void AudioSource::onDetach() {
    if (!system_) return;
    // Removal goes first because it releases the sounds and the list slot; the null pointer then
    // keeps the destructor from removing again.
    system_->remove(*this);
    system_ = nullptr;
}

void AudioSource::onActiveChanged(bool nowActive) {
    if (!system_) return;
    if (nowActive) {
        if (awakePlayed_) return;
        // Set even when playOnAwake is false, so turning that flag on later has no effect at the
        // next activation.
        awakePlayed_ = true;
        if (playOnAwake) Play();
        return;
    }
    // Both releases read paused_ to choose between a fade and a silent end, so it is cleared last;
    // otherwise held sounds would be heard fading out.
    system_->releaseMain(*this);
    system_->releaseOneShots(*this);
    paused_ = false;
}

bool AudioSource::accepts() const { return system_ && isActiveAndEnabled(); }

void AudioSource::emitMusic(const char* action) const {
    Trace& t = world().trace;
    if (t.enabled()) t.emit("music", {{"name", traceName}, {"action", action}});
}

void AudioSource::emitSound(const AudioClip& c, float volumeScale, bool looping) const {
    Trace& t = world().trace;
    if (!t.enabled()) return;
    // The channel: its object's name, with its place among the object's channels when it has several.
    const GameObject& o = gameObject();
    int index = 0, channels = 0;
    for (const auto& comp : o.components()) {
        if (!dynamic_cast<const AudioSource*>(comp.get())) continue;
        if (comp.get() == this) index = channels;
        ++channels;
    }
    std::string channel = o.name();
    if (channels > 1) channel += "[" + std::to_string(index) + "]";
    const float level = std::clamp(volume, 0.0f, 1.0f) * volumeScale;
    t.emit("sound", {{"clip", c.name}, {"volume", level}, {"pitch", std::clamp(pitch, kMinPitch, kMaxPitch)},
                     {"channel", channel}, {"loop", looping}});
}

void AudioSource::startMain(int64_t delayFrames) {
    // Must run before the fields change: the fade-out voice copies the old playing_ and position_.
    system_->releaseMain(*this);
    playing_ = clip;
    position_ = 0;
    delayFrames_ = delayFrames;
    state_ = delayFrames > 0 ? State::Delayed : State::Playing;
}

void AudioSource::Play() {
    if (!accepts() || !clip) return;
    if (traceName.empty())
        emitSound(*clip, 1, loop);
    else
        emitMusic("play");
    // A pause that held just one-shots leaves the state Stopped, so Play then starts the main clip
    // from 0.
    bool resume = paused_ && state_ != State::Stopped;
    paused_ = false;
    if (!resume) startMain(0);
}

void AudioSource::PlayDelayed(float seconds) {
    // Written as a negation so that NaN also takes the immediate path.
    if (!(seconds > 0)) {
        Play();
        return;
    }
    if (!accepts() || !clip) return;
    paused_ = false;
    // At least one frame keeps the start Delayed: at 44100 Hz, 0.00001 s is 0.441 frames and
    // rounds to 0.
    startMain(std::max<int64_t>(1, std::llround(double(seconds) * system_->outputRate())));
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    if (!accepts() || !c) return;
    emitSound(*c, volumeScale, false);
    // The trace event is already out, so a dropped request is still recorded.
    if (system_->paused()) return;  // dropped while muted (see AudioSystem.hpp)
    system_->startOneShot(*this, c, volumeScale);
}

void AudioSource::Pause() {
    if (!system_) return;
    if (!traceName.empty()) emitMusic("pause");
    // An idle channel is not marked paused, or its next one-shot would be held.
    if (state_ != State::Stopped || oneShots_ > 0) paused_ = true;
}

void AudioSource::UnPause() {
    if (!system_) return;
    if (!traceName.empty()) emitMusic("unpause");
    paused_ = false;
}

void AudioSource::Stop() {
    if (!system_) return;
    if (!traceName.empty()) emitMusic("stop");
    system_->releaseMain(*this);
    system_->releaseOneShots(*this);
    paused_ = false;
}

bool AudioSource::isPlaying() const { return !paused_ && (state_ != State::Stopped || oneShots_ > 0); }

float AudioSource::time() const {
    return state_ == State::Stopped ? 0.0f : float(position_ / AudioClip::kSampleRate);
}

void AudioSource::setTime(float seconds) {
    if (state_ == State::Stopped || !playing_) return;
    // Position may equal the length: for 1000 samples, 1000 wraps to 0 in the next mix if looping,
    // else ends the clip.
    position_ = std::clamp(double(seconds) * AudioClip::kSampleRate, 0.0, double(playing_->ready().size()));
}

}  // namespace zest
