#pragma once

namespace zest {

/// Where mixed sound goes. The app asks how many frames the device wants and writes that many
/// interleaved stereo float frames (the mixer runs on the game thread, a few tens of ms ahead).
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual int sampleRate() const = 0;
    /// Stereo frames the sink can take now.
    virtual int framesWanted(float frameSeconds) = 0;
    virtual void write(const float* interleavedStereo, int frames) = 0;
};

}  // namespace zest
