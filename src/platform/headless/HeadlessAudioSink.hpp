#pragma once
// An audio sink without a device: it takes exactly the frames of real time that passed, so the mixer
// runs as it would on a device, and keeps a few figures about what it received.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AudioSink.hpp"

namespace zest {

class HeadlessAudioSink : public AudioSink {
public:
    explicit HeadlessAudioSink(int sampleRate = 44100) : rate_(sampleRate), window_(std::size_t(2 * sampleRate)) {}
    int sampleRate() const override { return rate_; }
    /// The frames of `frameSeconds` at the sample rate; fractions carry over to the next call.
    int framesWanted(float frameSeconds) override;
    void write(const float* interleavedStereo, int frames) override;

    int64_t framesWritten() const { return written_; }
    /// Frames that were not silent.
    int64_t soundFrames() const { return sounding_; }
    /// Largest absolute sample value received.
    float peak() const { return peak_; }

    struct Level {
        float peak = 0;  ///< largest absolute sample value
        float rms = 0;   ///< root mean square over both channels
    };
    /// The level of the last second received (of everything received, before the first second is
    /// full). Kept in a ring made once, so writing allocates nothing.
    Level lastSecond() const;

private:
    int rate_;
    double remainder_ = 0;
    int64_t written_ = 0;
    int64_t sounding_ = 0;
    float peak_ = 0;
    std::vector<float> window_;  // the last second, interleaved stereo
    std::size_t windowNext_ = 0;
};

}  // namespace zest
