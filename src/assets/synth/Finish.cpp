/*
 * Brings raw synthesized buffers to their target level, in place, and wraps them into clips. Both
 * finishing passes scale by the RMS of the loudest stretch and bend the peaks with a soft knee.
 * They then subtract what offset remains, which can push a peak past the ceiling again, so a plain
 * gain on the whole buffer comes last.
 */
#include "assets/synth/Finish.hpp"

#include <algorithm>

namespace zest::synth {

namespace {

/// Linear below `knee`, then a smooth curve that never passes `ceiling`.
float softKnee(float x, float knee, float ceiling) {
    float a = std::fabs(x);
    if (a <= knee) return x;
    float room = ceiling - knee;
    float t = (a - knee) / room;
    float y = t >= 3 ? 1.0f : t * (27 + t * t) / (27 + 9 * t * t);
    return std::copysign(knee + room * y, x);
}

/// RMS of the loudest 50 ms window (windows step by 10 ms).
float loudestRms(const Buffer& b) {
    // At 44100 Hz a hop is 441 samples and the window 2205.
    const size_t hop = size_t(kRate / 100), hops = 5, win = hop * hops;
    if (b.empty()) return 0;
    // A clip no longer than one window is averaged over its own length, so padding doesn't make it
    // seem quieter.
    if (b.size() <= win) {
        double e = 0;
        for (float x : b) e += double(x) * x;
        return float(std::sqrt(e / double(b.size())));
    }
    // Samples after the last whole hop are not measured. The buffer is longer than a window here,
    // so there are at least five blocks.
    std::vector<double> block(b.size() / hop, 0.0);  // energy per 10 ms
    for (size_t k = 0; k < block.size(); ++k) {
        float lane[8] = {};
        const float* x = b.data() + k * hop;
        size_t i = 0;
        for (; i + 8 <= hop; i += 8)
            for (size_t j = 0; j < 8; ++j) lane[j] += x[i + j] * x[i + j];
        for (; i < hop; ++i) lane[0] += x[i] * x[i];
        for (float l : lane) block[k] += l;
    }
    double best = 0, run = 0;
    for (size_t k = 0; k < block.size(); ++k) {
        run += block[k];
        // Keeps the sum to the last five blocks: at k = 5, block 0 leaves. Sums count only from k
        // = 4, when the window is first full.
        if (k >= hops) run -= block[k - hops];
        if (k + 1 >= hops) best = std::max(best, run);
    }
    return float(std::sqrt(best / double(win)));
}

// Reductions over long buffers keep eight partial results: a single running sum or maximum would
// wait on itself every sample.
float peakOf(const Buffer& b) {
    float lane[8] = {};
    const float* x = b.data();
    size_t i = 0;
    for (; i + 8 <= b.size(); i += 8)
        for (size_t j = 0; j < 8; ++j) lane[j] = std::max(lane[j], std::fabs(x[i + j]));
    for (; i < b.size(); ++i) lane[0] = std::max(lane[0], std::fabs(x[i]));
    return *std::max_element(lane, lane + 8);
}

double sumOf(const Buffer& b) {
    double total = 0;
    const float* x = b.data();
    for (size_t i = 0, n = b.size(); i < n;) {  // float lanes within blocks, blocks summed in double
        size_t end = std::min(n, i + 4096);
        float lane[8] = {};
        for (; i + 8 <= end; i += 8)
            for (size_t j = 0; j < 8; ++j) lane[j] += x[i + j];
        for (; i < end; ++i) lane[0] += x[i];
        for (float l : lane) total += l;
    }
    return total;
}

void limitPeak(Buffer& b) {
    float p = peakOf(b);
    // One gain for the whole buffer keeps the waveform's shape, its zero mean and its silent ends.
    if (p > kPeakCeiling)
        for (float& x : b) x *= kPeakCeiling / p;
}

void setLoudness(Buffer& b, float loudnessDb) {
    float rms = loudestRms(b);
    // Near silence stays as it is; dividing by such an RMS would give a huge or infinite gain.
    if (rms < 1e-9f) return;
    float g = dbToGain(loudnessDb) / rms;
    for (float& x : b) x = softKnee(x * g, 0.6f, kPeakCeiling);
}

}  // namespace

void finishOneShot(Buffer& b, float loudnessDb, float fadeInSeconds, float fadeOutSeconds) {
    // From 4 samples on, n / 2 is at least 2, which the fade clamps below rely on.
    if (b.size() < 4) {
        std::fill(b.begin(), b.end(), 0.0f);
        return;
    }
    // DC blocker (one pole at 12 Hz).
    const float r = 1.0f - kTwoPi * 12.0f / kRate;
    float x1 = 0, y1 = 0;
    for (float& x : b) {
        // A constant input cancels in x - x1, and what is left in y1 dies away by the factor r per
        // sample.
        float y = x - x1 + r * y1;
        x1 = x;
        y1 = y;
        x = y;
    }
    setLoudness(b, loudnessDb + kOneShotLiftDb);
    // Raised-cosine fades to exact silence at both ends; the same window carries the mean removal.
    const size_t n = b.size();
    // Each fade takes at least one sample and at most half the clip, so the two never overlap and
    // n - in - out can't wrap below zero.
    const size_t in = std::clamp<size_t>(size_t(fadeInSeconds * kRate), 1, n / 2);
    const size_t out = std::clamp<size_t>(size_t(fadeOutSeconds * kRate), 1, n / 2);
    std::vector<float> rise(in), fall(out);
    for (size_t i = 0; i < in; ++i) rise[i] = 0.5f - 0.5f * std::cos(kPi * float(i) / float(in));
    for (size_t i = 0; i < out; ++i) fall[i] = 0.5f - 0.5f * std::cos(kPi * float(i) / float(out));
    auto window = [&](size_t i) { return i < in ? rise[i] : i >= n - out ? fall[n - 1 - i] : 1.0f; };
    for (size_t i = 0; i < in; ++i) b[i] *= rise[i];
    for (size_t i = 0; i < out; ++i) b[n - 1 - i] *= fall[i];
    double sum = sumOf(b), wsum = double(n - in - out);
    for (float w : rise) wsum += w;
    for (float w : fall) wsum += w;
    // Subtracting mean times the window takes away mean · wsum = sum in total, so the offset goes
    // while the first and last samples, where the window is 0, stay silent.
    float mean = wsum > 0 ? float(sum / wsum) : 0.0f;
    for (size_t i = 0; i < n; ++i) b[i] -= mean * window(i);
    limitPeak(b);
}

void finishLoop(Buffer& b, float loudnessDb) {
    if (b.empty()) return;
    auto removeMean = [&] {
        float m = float(sumOf(b) / double(b.size()));
        for (float& x : b) x -= m;
    };
    // An offset would count towards the RMS, so it goes first; the soft knee can bend uneven peaks
    // into a new one, hence the second removal.
    removeMean();
    setLoudness(b, loudnessDb);
    removeMean();
    limitPeak(b);
}

// Takes over the samples and leaves `make` empty, so the clip counts as made from the start.
AudioClipRef makeClip(const char* name, Buffer samples, bool loops) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples = std::move(samples);
    c->loops = loops;
    return c;
}

}  // namespace zest::synth
