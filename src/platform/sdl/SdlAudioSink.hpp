#pragma once
// The audio device, fed by the engine's mixer on the game thread: SDL's queue is kept about
// `lead` seconds ahead of the device.
#include "platform/AudioSink.hpp"

namespace zest {

class SdlAudioSink final : public AudioSink {
public:
    /// Opens the default output device (48 kHz stereo float); `ok()` says whether it could.
    SdlAudioSink();
    ~SdlAudioSink() override;
    bool ok() const { return device_ != 0; }
    /// Stops taking sound while the game is in the background (nothing queues up meanwhile).
    void pause(bool paused);

    int sampleRate() const override { return rate_; }
    int framesWanted(float frameSeconds) override;
    void write(const float* interleavedStereo, int frames) override;

    float lead = 0.06f;

private:
    unsigned device_ = 0;
    int rate_ = 48000;
};

}  // namespace zest
