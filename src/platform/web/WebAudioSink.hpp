#pragma once
// Sound through Web Audio without threads: each frame the game mixes a few tens of milliseconds
// ahead and the page schedules the block as a buffer right after the previous one. The context is
// created, or resumed, on the first touch or click (browsers keep sound locked until then).
#include <vector>

#include "platform/AudioSink.hpp"

namespace zest {

class WebAudioSink : public AudioSink {
public:
    static constexpr float kLeadSeconds = 0.08f;
    WebAudioSink();
    int sampleRate() const override { return rate_; }
    int framesWanted(float frameSeconds) override;
    void write(const float* interleavedStereo, int frames) override;

private:
    int rate_;
};

}  // namespace zest
