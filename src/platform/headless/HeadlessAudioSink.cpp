#include "platform/headless/HeadlessAudioSink.hpp"

#include <cmath>

namespace zest {

int HeadlessAudioSink::framesWanted(float frameSeconds) {
    if (frameSeconds <= 0) return 0;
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
    }
    written_ += frames;
}

}  // namespace zest
