#include "engine/audio/AudioSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.hpp"
#include "engine/core/World.hpp"

namespace zest {

namespace {

constexpr int kChunk = 256;
constexpr float kLimitLevel = 0.7f;      // the limiter holds louder sums to this peak
constexpr float kLimiterRelease = 0.06f;  // share of the way back to unity gain per chunk (~0.1 s)
constexpr int kRingMask = AudioSystem::kRingFrames - 1;
static_assert((AudioSystem::kRingFrames & kRingMask) == 0, "the ring size is a power of two");

float clampVolume(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// Linear up to 0.5, then a smooth knee that reaches 0.98 and stays there.
float softClip(float x) {
    constexpr float kKnee = 0.5f, kRoom = 0.48f;
    float a = std::fabs(x);
    if (a <= kKnee) return x;
    float t = (a - kKnee) / kRoom;
    float y = t >= 3 ? 1.0f : t * (27 + t * t) / (27 + 9 * t * t);  // tanh-like, slope 1 at the knee
    return std::copysign(kKnee + kRoom * y, x);
}

/// Adds `n` frames of `clip` from `pos` on, `step` clip samples per frame, linearly interpolated,
/// scaled by `gain` and, when fadeStep > 0, by a falling `fade`. False once the sound has ended.
/// With `out` null the place and the fade move on the same way and nothing is mixed.
bool addSpan(const AudioClip& clip, double& pos, double step, bool loop, float gain, float& fade, float fadeStep,
             float* out, int n) {
    const std::vector<float>& samples = clip.ready();
    const float* d = samples.data();
    const size_t len = samples.size();
    const double end = double(len);
    if (len == 0) return false;
    for (int i = 0; i < n;) {
        if (pos >= end) {
            if (!loop) return false;
            pos = std::fmod(pos, end);
        }
        if (fadeStep == 0) {
            // The run that stays clear of the last sample needs no checks.
            double room = (end - 1.0 - pos) / step;
            int fast = room > 2 ? int(std::min<double>(n - i, room - 1)) : 0;
            // Positions in 32.32 fixed point here: cheaper than doubles, and exact enough for
            // any clip shorter than a day.
            auto fixed = uint64_t(pos * 4294967296.0);
            const auto inc = uint64_t(step * 4294967296.0);
            if (out) {
                float* o = out + i;
                for (int k = 0; k < fast; ++k) {
                    auto i0 = size_t(fixed >> 32);
                    float f = float(uint32_t(fixed)) * (1.0f / 4294967296.0f);
                    o[k] += gain * (d[i0] + (d[i0 + 1] - d[i0]) * f);
                    fixed += inc;
                }
            } else if (fast > 0) {
                fixed += inc * uint64_t(fast);  // the same sum, wrapping the same way
            }
            if (fast > 0) pos = double(fixed) / 4294967296.0;
            i += fast;
            if (i >= n) break;
        }
        // One careful frame: near the clip's end (wrapping when looped) or fading out.
        float g = gain;
        if (fadeStep > 0) {
            fade -= fadeStep;
            if (fade <= 0) return false;
            g *= fade;
        }
        if (out) {
            auto i0 = size_t(pos);
            float f = float(pos - double(i0));
            float s0 = d[i0];
            float s1 = i0 + 1 < len ? d[i0 + 1] : (loop ? d[0] : 0.0f);
            out[i] += g * (s0 + (s1 - s0) * f);
        }
        pos += step;
        ++i;
    }
    if (pos < end) return true;
    if (loop) pos = std::fmod(pos, end);
    return loop;
}

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world), ring_(kRingFrames, 0.0f) { sources_.reserve(64); }

AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->index_ = -1;
    }
}

void AudioSystem::setMasterVolume(float v) { master_ = clampVolume(v); }

void AudioSystem::setGroupVolume(AudioGroup group, float v) { groups_[size_t(group)] = clampVolume(v); }

float AudioSystem::gainOf(const AudioSource& s) const {
    return s.mute ? 0.0f : clampVolume(s.volume) * groups_[size_t(s.group)];
}

int AudioSystem::activeVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.active ? 1 : 0;
    return n;
}

float AudioSystem::stepFor(float pitch) const {
    return std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch) * float(AudioClip::kSampleRate) / float(outputRate_);
}

// [SECTION] channels and voices

void AudioSystem::add(AudioSource& s) {
    s.index_ = int(sources_.size());
    sources_.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) {
    if (s.index_ < 0) return;
    releaseMain(s);
    releaseOneShots(s);
    int i = s.index_;
    sources_[i] = sources_.back();
    sources_[i]->index_ = i;
    sources_.pop_back();
    s.index_ = -1;
}

AudioSystem::Voice& AudioSystem::allocVoice() {
    Voice* pick = nullptr;
    for (Voice& v : voices_)
        if (!v.active) {
            pick = &v;
            break;
        }
    if (!pick) {  // full: the oldest voice makes room
        pick = &voices_[0];
        for (Voice& v : voices_)
            if (v.serial < pick->serial) pick = &v;
        freeVoice(*pick);
    }
    pick->active = true;
    pick->serial = ++serial_;
    pick->fade = 1;
    pick->fadeStep = 0;
    return *pick;
}

void AudioSystem::freeVoice(Voice& v) {
    if (v.owner) --v.owner->oneShots_;
    v.owner = nullptr;
    v.clip.reset();
    v.active = false;
}

void AudioSystem::startOneShot(AudioSource& s, const AudioClipRef& c, float volumeScale) {
    Voice& v = allocVoice();
    v.clip = c;
    v.owner = &s;
    v.position = 0;
    v.volumeScale = std::max(0.0f, volumeScale);
    v.loop = false;
    ++s.oneShots_;
}

void AudioSystem::releaseMain(AudioSource& s) {
    bool audible = s.state_ == AudioSource::State::Playing && s.playing_ && !s.mute && !paused_ && !s.paused_;
    if (audible) {
        Voice& v = allocVoice();
        v.clip = s.playing_;
        v.owner = nullptr;
        v.position = s.position_;
        v.gain = gainOf(s);
        v.step = stepFor(s.pitch);
        v.loop = s.loop;
        v.fadeStep = 1.0f / kReleaseFrames;
    }
    s.state_ = AudioSource::State::Stopped;
    s.position_ = 0;
    s.delayFrames_ = 0;
    s.startedLate_ = false;
}

void AudioSystem::releaseOneShots(AudioSource& s) {
    bool audible = !s.mute && !paused_ && !s.paused_;
    for (Voice& v : voices_) {
        if (!v.active || v.owner != &s) continue;
        if (!audible) {
            freeVoice(v);
            continue;
        }
        v.gain = gainOf(s) * v.volumeScale;
        v.step = stepFor(s.pitch);
        v.owner = nullptr;
        --s.oneShots_;
        v.fadeStep = 1.0f / kReleaseFrames;
    }
}

// [SECTION] time and mixing

void AudioSystem::update(float realDelta) {
    if (!(realDelta > 0)) return;
    // Frame times arrive as floats: a frame count a hair short of a whole number is that number
    // (the signed remainder carries, so nothing drifts).
    frameRemainder_ += double(realDelta) * outputRate_;
    auto frames = int64_t(std::floor(frameRemainder_ + 0.01));
    frameRemainder_ -= double(frames);
    int64_t skip = std::min(frames, aheadFrames_);  // a sink already pulled this time ahead
    aheadFrames_ -= skip;
    render(frames - skip);
    emitLateStarts();
}

void AudioSystem::render(int64_t frames) {
    float chunk[kChunk];
    while (frames > 0) {
        int n = int(std::min<int64_t>(frames, kChunk));
        renderChunk(chunk, n);
        int over = ringCount_ + n - kRingFrames;  // nobody drains: keep the newest
        if (over > 0) {
            ringRead_ = (ringRead_ + over) & kRingMask;
            ringCount_ -= over;
        }
        const int w = (ringRead_ + ringCount_) & kRingMask;
        const int first = std::min(n, kRingFrames - w);  // up to the ring's end, the rest from its start
        std::copy(chunk, chunk + first, ring_.begin() + w);
        std::copy(chunk + first, chunk + n, ring_.begin());
        ringCount_ += n;
        frames -= n;
    }
}

void AudioSystem::renderChunk(float* out, int n) {
    std::fill(out, out + n, 0.0f);
    if (paused_) return;
    float* into = silent_ ? nullptr : out;
    for (AudioSource* s : sources_) {
        if (s->state_ == AudioSource::State::Stopped || s->paused_) continue;
        int offset = 0;
        if (s->state_ == AudioSource::State::Delayed) {
            if (s->delayFrames_ >= n) {
                s->delayFrames_ -= n;
                continue;
            }
            offset = int(s->delayFrames_);
            s->delayFrames_ = 0;
            s->state_ = AudioSource::State::Playing;
            s->startedLate_ = true;
            ++lateStarts_;
        }
        float gain = gainOf(*s);
        float fade = 1;
        if (!addSpan(*s->playing_, s->position_, stepFor(s->pitch), s->loop, gain, fade, 0, into ? into + offset : nullptr,
                     n - offset)) {
            s->state_ = AudioSource::State::Stopped;
            s->position_ = 0;
        }
    }
    for (Voice& v : voices_) {
        if (!v.active) continue;
        float gain = v.gain, step = v.step;
        if (AudioSource* o = v.owner) {
            if (o->paused_) continue;
            gain = gainOf(*o) * v.volumeScale;
            step = stepFor(o->pitch);
        }
        if (!addSpan(*v.clip, v.position, step, v.loop, gain, v.fade, v.fadeStep, into, n)) freeVoice(v);
    }
    if (silent_) return;
    // Level: a limiter rides the gain of loud moments (its target reached within the chunk, released
    // over about a tenth of a second); the soft clip catches what it lets through.
    float peak = 0;
    for (int i = 0; i < n; ++i) {
        out[i] *= master_;
        peak = std::max(peak, std::fabs(out[i]));
    }
    float target = peak > kLimitLevel ? kLimitLevel / peak : 1.0f;
    float from = limiterGain_;
    limiterGain_ = target < from ? target : std::min(target, from + (1 - from) * kLimiterRelease * float(n) / kChunk);
    const float slope = (limiterGain_ - from) / float(n);
    for (int i = 0; i < n; ++i) out[i] = softClip(out[i] * (from + slope * float(i + 1)));
}

void AudioSystem::emitLateStarts() {
    if (lateStarts_ == 0) return;
    lateStarts_ = 0;
    for (AudioSource* s : sources_) {
        if (!s->startedLate_) continue;
        s->startedLate_ = false;
        if (s->traceName.empty())
            s->emitSound(*s->playing_, 1, s->loop);
        else
            s->emitMusic("play");
    }
}

void AudioSystem::setOutputRate(int rate) {
    rate = std::clamp(rate, 8000, 192000);
    double scale = double(rate) / outputRate_;
    for (AudioSource* s : sources_) s->delayFrames_ = int64_t(std::llround(double(s->delayFrames_) * scale));
    outputRate_ = rate;
    ringRead_ = ringCount_ = 0;
    frameRemainder_ = 0;
    aheadFrames_ = 0;
}

int AudioSystem::mix(float* interleavedStereo, int frames, int sampleRate) {
    if (sampleRate > 0 && sampleRate != outputRate_) setOutputRate(sampleRate);
    if (!interleavedStereo || frames <= 0) return 0;
    int n = std::min(frames, ringCount_);
    for (int i = 0; i < n; ++i) {
        float s = ring_[(ringRead_ + i) & kRingMask];
        interleavedStereo[2 * i] = s;
        interleavedStereo[2 * i + 1] = s;
    }
    ringRead_ = (ringRead_ + n) & kRingMask;
    ringCount_ -= n;
    // The sink wants more than the frames so far have made: render ahead rather than insert a gap.
    float chunk[kChunk];
    for (int done = n; done < frames;) {
        int m = std::min(frames - done, kChunk);
        renderChunk(chunk, m);
        for (int i = 0; i < m; ++i) {
            interleavedStereo[2 * (done + i)] = chunk[i];
            interleavedStereo[2 * (done + i) + 1] = chunk[i];
        }
        done += m;
        aheadFrames_ += m;
    }
    emitLateStarts();
    return frames;
}

}  // namespace zest
