/*
 * Turns elapsed time into whole frame counts and measures the stereo samples handed back. Each
 * write updates running totals and a ring holding one second of sound; the level is worked out
 * from that ring only on request, so writing stays cheap.
 */
#include "platform/headless/HeadlessAudioSink.hpp"

#include <algorithm>
#include <cmath>

namespace zest {

int HeadlessAudioSink::framesWanted(float frameSeconds) {
    if (frameSeconds <= 0) return 0;
    // At 44100 Hz, calls of 0.00001 s add 0.441 each: the first two return 0, the third returns 1
    // and keeps about 0.323.
    remainder_ += double(frameSeconds) * rate_;
    double whole = std::floor(remainder_);
    remainder_ -= whole;
    return int(whole);
}

void HeadlessAudioSink::write(const float* interleavedStereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        float l = std::fabs(interleavedStereo[2 * i]), r = std::fabs(interleavedStereo[2 * i + 1]);
        float m = l > r ? l : r;
        if (m > 0) ++sounding_;
        if (m > peak_) peak_ = m;
        window_[windowNext_] = interleavedStereo[2 * i];
        window_[windowNext_ + 1] = interleavedStereo[2 * i + 1];
        windowNext_ = (windowNext_ + 2) % window_.size();
    }
    written_ += frames;
}

HeadlessAudioSink::Level HeadlessAudioSink::lastSecond() const {
    // Frames times two channels; the limit by written_ keeps the ring's unused zeros from lowering
    // the rms.
    const size_t samples = size_t(std::min<int64_t>(written_, rate_)) * 2;
    Level level;
    if (samples == 0) return level;
    // The newest `samples` end just before windowNext_: at most two runs of the ring.
    const size_t start = (windowNext_ + window_.size() - samples) % window_.size();
    const size_t first = std::min(samples, window_.size() - start);
    float peak = 0;
    double sum = 0;
    auto run = [&](const float* v, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            peak = std::max(peak, std::fabs(v[k]));
            sum += double(v[k]) * double(v[k]);
        }
    };
    run(window_.data() + start, first);
    run(window_.data(), samples - first);
    level.peak = peak;
    level.rms = float(std::sqrt(sum / double(samples)));
    return level;
}

}  // namespace zest
