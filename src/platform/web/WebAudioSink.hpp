#pragma once
// Sound through Web Audio without threads or shared memory: each frame the game mixes a few tens of
// milliseconds ahead; every couple of frames a block goes to an AudioWorklet through its MessagePort,
// in one of a few arrays that travel there and back (transferred, never copied or made anew); where
// there is no AudioWorklet the page schedules the block as a buffer right after the previous one.
// The context is created, or resumed, on the first touch or click (browsers keep sound locked until
// then).
#include <vector>

#include "platform/AudioSink.hpp"

namespace zest {

class WebAudioSink : public AudioSink {
public:
    static constexpr float kLeadSeconds = 0.08f;
    /// Sound goes to the page in blocks of at least this long (about two frames), not every frame.
    static constexpr float kBlockSeconds = 0.03f;
    WebAudioSink();
    int sampleRate() const override { return rate_; }
    int framesWanted(float frameSeconds) override;
    void write(const float* interleavedStereo, int frames) override;

private:
    int rate_;
    std::vector<float> block_;  // mixed, waiting to make up a block
};

}  // namespace zest
