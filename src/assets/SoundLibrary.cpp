// The game's short sounds. Each clip is built from a few layers (noise sweeps, squelches, thumps,
// droplets, bells, plucks, tones) and then finished by the same pass (see Synth.hpp), which sets its
// loudness: the `level` of each clip is the RMS of its loudest 50 ms, in dBFS.
#include "assets/SoundLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "assets/Synth.hpp"

namespace zest {

namespace {

using namespace synth;

// Progress through a layer: 0 at its first sample and just under 1 at its last, since callers keep
// i below len. The fades built on (1 - u) therefore stay positive, and a zero length divides by 1
// instead of 0.
float at01(int i, int len) { return float(i) / float(std::max(1, len)); }

// [SECTION] [SECTION] layers

/// A band-pass noise sweep from `fromHz` to `toHz` (exponential), rising fast and fading: the blade.
void noiseSweep(Buffer& b, float start, float seconds, float fromHz, float toHz, float q, float gain, Noise& n) {
    // The layer is placed at `at` and mixed in by adding. If it runs past the end of the clip, the
    // loop stops there and the fade is cut short, because the buffer is not grown.
    int at = frames(start), len = frames(seconds);
    Svf f;
    for (int i = 0; i < len && at + i < int(b.size()); ++i) {
        float u = at01(i, len);
        // The filter is retuned every 16 samples to save a pow and a set per sample. The first
        // retune falls on i = 0, before any noise is processed. Halfway through a 2500 to 9000 Hz
        // sweep the centre is the geometric mean, about 4743 Hz.
        if (i % 16 == 0) f.set(fromHz * std::pow(toHz / fromHz, u), q);
        // The fade already runs during the attack, so the envelope peaks below 1: at u = 0.12 it
        // is 0.88 to the power 1.5, about 0.83.
        float env = std::min(1.0f, u / 0.12f) * (1 - u) * std::sqrt(1 - u);
        b[size_t(at + i)] += gain * env * f.process(n.next()).bp;
    }
}

/// A soft whoosh: band-pass noise whose centre rises and falls with its swell.
void whoosh(Buffer& b, float seconds, float lowHz, float highHz, float gain, Noise& n) {
    // The length is clamped before the loop, so the writes need no bounds test. Progress is
    // measured against the clamped length, so the swell completes even in a clip shorter than
    // `seconds`.
    int len = std::min(frames(seconds), int(b.size()));
    Svf f, g;
    float swell = 0;
    for (int i = 0; i < len; ++i) {
        if (i % 16 == 0) {
            // Rises from 0 to 1 and falls back. The 0.8 power brings the peak forward, to about
            // 42% of the way through. The value is held until the next retune, 16 samples later.
            swell = std::sin(kPi * std::pow(at01(i, len), 0.8f));
            f.set(lowHz + (highHz - lowHz) * swell, 1.1f);
            // A second, lower band gives the rush some body: with 250 and 900 Hz it moves between
            // 125 and 385 Hz while the main band covers 250 to 900.
            g.set(lowHz * 0.5f + (highHz - lowHz) * 0.4f * swell, 0.8f);
        }
        float x = n.next();
        // Squaring the swell keeps both ends quiet for longer. Both filters take the same noise
        // sample, so each step draws one value from the generator.
        b[size_t(i)] += gain * swell * swell * (f.process(x).bp + 0.4f * g.process(x).bp);
    }
}

/// The wet part of a cut: a resonant squelch falling in pitch over low-passed noise.
void squelch(Buffer& b, float start, float seconds, float hz, float resonance, float gain, Noise& n) {
    int at = frames(start), len = frames(seconds);
    Svf f, lp;
    // The decay is tied to the layer's length, so a longer squelch also rings for longer.
    const float d = decayFactor(seconds * 0.3f);
    float decay = 1;
    for (int i = 0; i < len && at + i < int(b.size()); ++i) {
        float u = at01(i, len), t = float(i) / kRate;
        if (i % 16 == 0) {
            // The pitch ends near 30% of where it began: 1100 Hz falls towards 330 Hz.
            f.set(hz * std::pow(0.3f, u), resonance);
            // The low-pass closes from 2900 Hz towards 300 Hz, quickly at first: halfway through
            // it is already at 300 + 2600 * 0.25 = 950 Hz.
            lp.set(300 + 2600 * (1 - u) * (1 - u), 0.7f);
        }
        float env = std::min({1.0f, t / 0.004f, 10 * (1 - u)}) * decay;  // in fast, out over the last tenth
        decay *= d;
        float x = n.next();
        b[size_t(at + i)] += gain * env * (1.4f * f.process(x).bp + 0.5f * lp.process(x).lp);
    }
}

/// A low thump: a sine that falls quickly to `hz`.
void thump(Buffer& b, float start, float seconds, float hz, float sweep, float gain) {
    int at = frames(start), len = frames(seconds);
    float ph = 0, glide = 1, decay = 1;
    // The pitch drop has a fixed 15 ms decay, whatever the layer's length, so the hit stays sharp.
    // The loudness decay scales with `seconds`.
    const float dGlide = decayFactor(0.015f), dDecay = decayFactor(seconds * 0.3f);
    for (int i = 0; i < len && at + i < int(b.size()); ++i) {
        float t = float(i) / kRate;
        // The last term brings the tail to zero over the final tenth, so a decay that has not died
        // out does not end in a step.
        float env = std::min({1.0f, t / 0.002f, 10 * (1 - at01(i, len))}) * decay;
        b[size_t(at + i)] += gain * env * sine(ph);
        // Accumulating the phase keeps the wave continuous while its frequency changes. With hz =
        // 110 and sweep = 1.5 the pitch starts at 275 Hz and settles towards 110 Hz.
        advancePhase(ph, hz * (1 + sweep * glide) / kRate);
        glide *= dGlide;
        decay *= dDecay;
    }
}

/// A liquid drop: a short sine blip rising in pitch.
void droplet(Buffer& b, float start, float hz, float gain) {
    int at = frames(start), len = frames(0.045f);
    float ph = 0, decay = 1;
    const float d = decayFactor(0.011f);
    for (int i = 0; i < len && at + i < int(b.size()); ++i) {
        float t = float(i) / kRate;
        float env = std::min(1.0f, t / 0.001f) * decay;
        decay *= d;
        b[size_t(at + i)] += gain * env * sine(ph);
        // The pitch climbs in a straight line to 1.9 times its start over the 45 ms, so a 1000 Hz
        // drop ends near 1900 Hz.
        advancePhase(ph, hz * (1 + 0.9f * t / 0.045f) / kRate);
    }
}

// Scatters drops at random times and pitches, each at between half and full gain. They may overlap
// and simply add up. A count of 0 adds nothing and draws nothing from the noise.
void droplets(Buffer& b, int count, float from, float to, float lowHz, float highHz, float gain, Noise& n) {
    for (int k = 0; k < count; ++k) droplet(b, n.range(from, to), n.range(lowHz, highHz), gain * n.range(0.5f, 1.0f));
}

/// Fibrous crackle: sparse impulses through a band-pass (crisp skins, pineapple fibres).
void crackle(Buffer& b, float start, float seconds, float density, float hz, float gain, Noise& n) {
    int at = frames(start), len = frames(seconds);
    Svf f;
    f.set(hz, 1.6f);
    for (int i = 0; i < len && at + i < int(b.size()); ++i) {
        float u = at01(i, len);
        // The chance of an impulse per sample falls in a straight line to zero across the layer.
        // At a density of 0.006 the start averages one impulse in about 167 samples.
        float imp = n.range(0, 1) < density * (1 - u) ? n.next() : 0.0f;
        // The filter also runs on the zeros between impulses; that is what lets each one ring out
        // as a short tick.
        b[size_t(at + i)] += gain * f.process(imp).bp;
    }
}

// One sine of a struck sound. `ratio` multiplies the struck pitch, `amp` the gain and `decay` the
// decay time passed to `bell`.
struct Partial {
    float ratio, amp, decay;
};
// Higher partials are weaker and die sooner, so the sound mellows as it fades.
constexpr Partial kBell[] = {{1, 1, 1}, {2.76f, 0.32f, 0.5f}, {5.40f, 0.14f, 0.3f}, {8.93f, 0.06f, 0.18f}};
constexpr Partial kGlass[] = {{1, 1, 1}, {2.0f, 0.25f, 0.7f}, {3.01f, 0.12f, 0.5f}, {4.17f, 0.05f, 0.3f}};
// The last partial, at 1.004, sits beside the fundamental and beats with it: at 880 Hz the two are
// about 3.5 Hz apart, which gives a slow shimmer.
constexpr Partial kMetal[] = {{1, 1, 1},         {2.32f, 0.7f, 0.8f}, {4.25f, 0.5f, 0.6f},
                              {6.63f, 0.3f, 0.4f}, {9.38f, 0.2f, 0.3f}, {1.004f, 0.6f, 0.9f}};

/// A struck bell: sine partials, each decaying at its own rate. Each partial is a damped rotation
/// (its decay folded into the rotation), all partials side by side.
template <size_t N>
void bell(Buffer& b, float start, float hz, float seconds, float gain, const Partial (&partials)[N]) {
    const int at = frames(start);
    float c[N], s[N], dc[N], ds[N];
    int len = 0;
    for (size_t p = 0; p < N; ++p) {
        float f = hz * partials[p].ratio, tau = seconds * partials[p].decay, d = decayFactor(tau);
        // Partials at or above 0.45 of the sample rate would come too close to the highest
        // frequency the clip can hold. They start with zero amplitude, so the rotation keeps them
        // at zero and the inner loop needs no branch.
        bool audible = f < 0.45f * kRate;
        c[p] = audible ? partials[p].amp * gain : 0.0f;
        // Output is read from `s`, which starts at 0 while `c` holds the amplitude, so each
        // partial begins as a sine at its zero crossing.
        s[p] = 0;
        dc[p] = d * std::cos(kTwoPi * f / kRate);
        ds[p] = d * std::sin(kTwoPi * f / kRate);
        // Runs for five decay times of the longest audible partial. If none is audible the length
        // stays 0 and nothing is written.
        if (audible) len = std::max(len, frames(tau * 5));
    }
    // Limits the loop to the samples left after the start, because the writes through `out` have
    // no bounds test of their own.
    len = std::min(len, int(b.size()) - at);
    const int attack = frames(0.0015f);
    float* out = b.data() + at;
    for (int i = 0; i < len; ++i) {
        float sum = 0;
        for (size_t p = 0; p < N; ++p) {
            sum += s[p];
            // The new cosine part waits in `cn` because the next line still needs the old `c[p]`.
            // Writing it straight back would distort the rotation.
            float cn = c[p] * dc[p] - s[p] * ds[p];
            s[p] = s[p] * dc[p] + c[p] * ds[p];
            c[p] = cn;
        }
        out[i] += (i < attack ? float(i) / float(attack) : 1.0f) * sum;
    }
}

/// A plucked note (string model) from `start` on.
void pluck(Buffer& b, float start, float hz, float brightness, float decay, float gain, uint32_t seed) {
    Pluck p(hz, brightness, decay, seed);
    // Stops after six decay times or at the end of the clip, whichever comes first. In
    // `modeSelect` a decay of 0.3 asks for 1.8 s, so the 0.8 s clip ends the note.
    int at = frames(start), len = std::min(int(b.size()) - at, frames(decay * 6));
    for (int i = 0; i < len; ++i) b[size_t(at + i)] += gain * p.next();
}

/// A filtered saw/square tone gliding from `fromHz` to `toHz`, with vibrato: stings and ramps.
void tone(Buffer& b, float start, float seconds, float fromHz, float toHz, float gain, float brightness = 4,
          float release = 0.12f) {
    int at = frames(start), len = frames(seconds);
    Osc saw, sq(0.25f);
    Svf lp;
    // A constant ratio per sample makes the glide even in musical intervals: from 660 to 110 Hz
    // the midpoint is about 269 Hz, not 385. Equal ends give a ratio of 1 and a steady note.
    const float step = std::pow(toHz / fromHz, 1.0f / float(std::max(1, len)));
    float glide = fromHz, vibrato = 0;
    for (int i = 0; i < len && at + i < int(b.size()); ++i) {
        float t = float(i) / kRate;
        // Vibrato moves the pitch by 1.2% either way. It is applied to a copy, not to `glide`, so
        // it cannot build up and pull the note off its path.
        float hz = glide * (1 + 0.012f * sine(vibrato));
        advancePhase(vibrato, 5.5f / kRate);
        glide *= step;
        // The cutoff follows the pitch, so `brightness` sets how many harmonics pass: at 4, a 440
        // Hz note is filtered around 1760 Hz at any point of a glide.
        if (i % 16 == 0) lp.set(hz * brightness, 0.9f);
        // A 10 ms attack, and a straight fade over the last `release` seconds. A 0.09 s note with
        // a 0.05 s release holds full level for about 30 ms.
        float env = std::min(1.0f, t / 0.01f) * std::min(1.0f, (seconds - t) / release);
        b[size_t(at + i)] += gain * env * lp.process(0.6f * saw.saw(hz) + 0.4f * sq.square(hz)).lp;
    }
}

// [SECTION] [SECTION] clips

struct CutSpec {
    const char* name;
    uint32_t seed;
    float length;
    // The sweep may go either way: pome-slice-2 falls from 9000 to 2800 Hz while the other cuts
    // rise.
    float sweepFrom, sweepTo, sweepLength;
    float squelchHz, squelchResonance, squelchLength;
    // The pitch the thump settles to; `cut` starts it 2.5 times higher.
    float thumpHz;
    int drops;
    // Scales the crackle density; 0 leaves the crackle layer out.
    float crunch;
    float level;
};

// Slices of pome fruit are crisp; each impact has the body of its fruit.
constexpr CutSpec kCuts[] = {
    {"pome-slice-1", 11, 0.40f, 2500, 9000, 0.11f, 1100, 2.5f, 0.18f, 110, 3, 0.20f, -15},
    {"pome-slice-2", 12, 0.38f, 9000, 2800, 0.10f, 1000, 2.2f, 0.17f, 100, 2, 0.35f, -15},
    {"pome-slice-3", 13, 0.42f, 3000, 7000, 0.14f, 1300, 2.8f, 0.20f, 120, 4, 0.15f, -15},
    {"Impact-Banana", 14, 0.40f, 2000, 6000, 0.12f, 700, 1.6f, 0.22f, 90, 1, 0.0f, -16},
    {"Impact-kiwifruit", 15, 0.35f, 4000, 10000, 0.08f, 1500, 2.6f, 0.15f, 140, 3, 0.30f, -15},
    {"Impact-Pineapple", 16, 0.45f, 2500, 8000, 0.13f, 900, 2.0f, 0.20f, 95, 2, 0.70f, -15},
    {"Impact-Plum", 17, 0.45f, 3000, 8000, 0.10f, 1200, 4.5f, 0.25f, 105, 4, 0.0f, -15},
    {"Impact-Watermelon", 18, 0.70f, 1800, 6500, 0.15f, 600, 2.2f, 0.35f, 70, 6, 0.25f, -14},
};

// Layers enter in the order of a real cut: blade at 0, crackle at 10 ms, thump at 20 ms, squelch
// at 25 ms and drops from 70 ms. The finishing pass must come last because it sets the level of
// the whole mix.
Buffer cut(const CutSpec& s) {
    Buffer b(size_t(frames(s.length)), 0.0f);
    // The random layers share this one stream and use it up in call order. Reordering them, or
    // changing the length of one, changes the noise in those after it.
    Noise n(s.seed);
    noiseSweep(b, 0, s.sweepLength, s.sweepFrom, s.sweepTo, 1.3f, 0.8f, n);
    squelch(b, 0.025f, s.squelchLength, s.squelchHz, s.squelchResonance, 0.9f, n);
    thump(b, 0.02f, 0.14f, s.thumpHz, 1.5f, 0.45f);
    if (s.crunch > 0) crackle(b, 0.01f, 0.16f, 0.03f * s.crunch, 3200, 3.0f, n);
    // Drops start between 70 ms and 65% of the clip: in a 0.40 s clip the latest starts at 0.26 s
    // and its 45 ms still fit.
    droplets(b, s.drops, 0.07f, s.length * 0.65f, 900, 2200, 0.22f, n);
    finishOneShot(b, s.level, 0.001f, 0.04f);
    return b;
}

// A cut without blade or thump: a squelch over the first 70% of the clip and drops in the first
// 60%. The fixed level of -19 puts splatters below the cuts, which use -14 to -16.
Buffer splatter(float length, int drops, float hz, uint32_t seed) {
    Buffer b(size_t(frames(length)), 0.0f);
    Noise n(seed);
    squelch(b, 0, length * 0.7f, hz, 1.8f, 1.0f, n);
    droplets(b, drops, 0.02f, length * 0.6f, 700, 2000, 0.35f, n);
    finishOneShot(b, -19, 0.002f, 0.05f);
    return b;
}

Buffer throwSound(float length, float lowHz, float highHz, float thumpHz, uint32_t seed) {
    Buffer b(size_t(frames(length)), 0.0f);
    Noise n(seed);
    whoosh(b, length, lowHz, highHz, 1.0f, n);
    // A `thumpHz` of 0 means no thump: the fruit throw passes 0, the bomb throw 80.
    if (thumpHz > 0) thump(b, 0, 0.12f, thumpHz, 0.8f, 0.15f);
    finishOneShot(b, -22, 0.005f, 0.05f);
    return b;
}

/// An explosion: a falling boom, a crack, a noise body closing down and a rumbling tail.
Buffer explosion(float length, float boomHz, float boomDecay, float bodyDecay, float level, uint32_t seed) {
    Buffer b(size_t(frames(length)), 0.0f);
    Noise n(seed);
    int len = int(b.size());
    float ph = 0;
    Svf body, rumble, crack;
    crack.set(2500, 0.7f);
    rumble.set(110, 0.8f);
    // Exponential envelopes by recurrence: fall, click, boom, body, cutoff, crack, rumble.
    float e[7] = {1, 1, 1, 1, 1, 1, 1};
    // These factors match `e` index by index, so both lists must keep the same order. The cutoff
    // decays faster than the body's loudness, so the blast turns dull before it turns quiet.
    const float d[7] = {decayFactor(0.15f),      decayFactor(0.01f),  decayFactor(boomDecay), decayFactor(bodyDecay),
                        decayFactor(bodyDecay * 0.6f), decayFactor(0.012f), decayFactor(length * 0.3f)};
    for (int i = 0; i < len; ++i) {
        float t = float(i) / kRate;
        // With boomHz = 90 the pitch starts at 90 * 2.2 = 198 Hz, loses the click part first and
        // settles near 49.5 Hz.
        float hz = boomHz * (0.55f + 0.45f * e[0]) * (1 + 1.2f * e[1]);  // stays above 45 Hz: phones
        float drive = 2.2f * sine(ph) * e[2];
        // A soft clipper close to tanh. At the full drive of 2.2 it gives about 0.99, which
        // flattens the peaks and adds harmonics; as the drive decays the boom returns to a plain
        // sine.
        float boom = std::clamp(drive * (27 + drive * drive) / (27 + 9 * drive * drive), -1.0f, 1.0f) *
                     std::min(1.0f, t / 0.002f);
        advancePhase(ph, hz / kRate);
        if (i % 16 == 0) body.set(150 + 4500 * e[4], 0.7f);
        float x = n.next();
        float noise = body.process(x).lp * e[3];
        float hit = crack.process(x).hp * e[5];
        float rum = rumble.process(x).lp * 3.0f * e[6];
        // Envelopes step after they are used, so the first sample sees all of them at 1.
        for (int k = 0; k < 7; ++k) e[k] *= d[k];
        // This assigns rather than adds, so it has to run before the thump and crackle below,
        // which mix into the result.
        b[size_t(i)] = 0.9f * boom + 0.8f * noise + 0.5f * hit + 0.5f * rum;
    }
    thump(b, 0, 0.3f, 140, 1.0f, 0.5f);  // the punch small speakers can play
    crackle(b, 0.15f, length * 0.5f, 0.004f, 1800, 1.5f, n);
    finishOneShot(b, level, 0.001f, length * 0.3f);
    return b;
}

/// Rising chimes, one bell per note.
Buffer chimes(std::initializer_list<float> notes, float spacing, float length, float level, bool glass = false) {
    Buffer b(size_t(frames(length)), 0.0f);
    float t = 0;
    for (float note : notes) {
        if (glass)
            bell(b, t, noteHz(note), 0.35f, 0.5f, kGlass);
        else
            bell(b, t, noteHz(note), 0.3f, 0.5f, kBell);
        // Bells start `spacing` apart and ring over each other: at 0.07 three notes start at 0,
        // 0.07 and 0.14 s.
        t += spacing;
    }
    finishOneShot(b, level, 0.001f, 0.08f);
    return b;
}

// Two metallic strikes a fifth apart (880 and 1320 Hz), the second 4 ms late and softer, so they
// fuse into one hit.
Buffer critical() {
    Buffer b(size_t(frames(1.1f)), 0.0f);
    Noise n(21);
    bell(b, 0, 880, 0.45f, 0.5f, kMetal);
    bell(b, 0.004f, 1320, 0.3f, 0.2f, kMetal);
    noiseSweep(b, 0, 0.18f, 5000, 12000, 0.9f, 0.6f, n);  // the "shing"
    finishOneShot(b, -15, 0.0005f, 0.1f);
    return b;
}

/// Coins: many tiny metallic pings.
void coinPings(Buffer& b, int count, float from, float to, float gain, Noise& n) {
    // The uneven ratios make a ping sound like metal rather than a clear note. The highest partial
    // can reach 5600 * 2.23 = 12488 Hz.
    constexpr Partial kCoin[] = {{1, 1, 1}, {1.51f, 0.5f, 0.7f}, {2.23f, 0.3f, 0.5f}};
    for (int k = 0; k < count; ++k) bell(b, n.range(from, to), n.range(2800, 5600), 0.05f, gain * n.range(0.4f, 1.0f), kCoin);
}

Buffer coinBagSpawn() {
    Buffer b(size_t(frames(0.5f)), 0.0f);
    Noise n(31);
    whoosh(b, 0.35f, 500, 1800, 0.25f, n);
    coinPings(b, 14, 0.0f, 0.3f, 0.35f, n);
    finishOneShot(b, -17, 0.002f, 0.06f);
    return b;
}

Buffer coinBagSliced() {
    Buffer b(size_t(frames(0.9f)), 0.0f);
    Noise n(32);
    float t = 0;
    for (float note : {88.0f, 92.0f, 95.0f, 100.0f, 104.0f}) {
        bell(b, t, noteHz(note), 0.22f, 0.4f, kBell);
        t += 0.05f;
    }
    coinPings(b, 18, 0.0f, 0.35f, 0.25f, n);
    noiseSweep(b, 0, 0.1f, 3000, 9000, 1.3f, 0.4f, n);
    finishOneShot(b, -16, 0.001f, 0.1f);
    return b;
}

Buffer powerup() {
    Buffer b(size_t(frames(0.75f)), 0.0f);
    int len = frames(0.4f);
    float ph = 0, ph2 = 0;
    for (int i = 0; i < len; ++i) {
        float u = at01(i, len), t = float(i) / kRate;
        // Rises two octaves in 0.4 s, from 420 to 1680 Hz, passing 840 Hz at the midpoint.
        float hz = 420 * std::pow(4.0f, u);
        // An 18 Hz tremolo that moves the gain between 0.5 and 1.
        float trem = 0.75f + 0.25f * sine(cycles(18 * t));
        float env = std::min(1.0f, t / 0.01f) * (1 - 0.3f * u);
        b[size_t(i)] += 0.4f * env * trem * (sine(ph) + 0.3f * sine(ph2));
        advancePhase(ph, hz / kRate);
        advancePhase(ph2, 2 * hz / kRate);
    }
    // The first bell starts 40 ms before the rising tone stops, so the two overlap instead of
    // leaving a gap.
    bell(b, 0.36f, noteHz(84), 0.25f, 0.35f, kGlass);
    bell(b, 0.40f, noteHz(91), 0.25f, 0.25f, kGlass);
    finishOneShot(b, -16, 0.002f, 0.1f);
    return b;
}

Buffer modeSelect() {
    Buffer b(size_t(frames(0.8f)), 0.0f);
    Noise n(41);
    whoosh(b, 0.25f, 800, 3000, 0.2f, n);
    bell(b, 0.0f, noteHz(79), 0.3f, 0.5f, kBell);
    // The second bell and the pluck share the 0.11 s start, so they are heard as one accented
    // note.
    bell(b, 0.11f, noteHz(86), 0.35f, 0.5f, kBell);
    pluck(b, 0.11f, noteHz(74), 0.7f, 0.3f, 0.25f, 42);
    finishOneShot(b, -16, 0.002f, 0.1f);
    return b;
}

Buffer continued() {
    Buffer b(size_t(frames(1.2f)), 0.0f);
    float t = 0;
    uint32_t seed = 50;
    for (float note : {72.0f, 76.0f, 79.0f, 84.0f, 88.0f}) {
        // Each pluck takes its own seed, 51 to 55, so the strings do not all start from the same
        // random state.
        pluck(b, t, noteHz(note), 0.8f, 0.35f, 0.35f, ++seed);
        bell(b, t, noteHz(note + 12), 0.3f, 0.15f, kBell);
        t += 0.08f;
    }
    // After five steps of 0.08 s, t is 0.4, so the closing bell falls on the next beat of the run.
    bell(b, t, noteHz(84), 0.5f, 0.3f, kBell);
    finishOneShot(b, -16, 0.001f, 0.12f);
    return b;
}

Buffer freezeBonus() {
    Buffer b(size_t(frames(1.3f)), 0.0f);
    Noise n(61);
    // Frost: a swelling high hiss under glassy bells.
    int len = frames(1.0f);
    Svf hp;
    hp.set(6500, 0.7f);
    for (int i = 0; i < len; ++i) {
        float u = at01(i, len);
        // The hiss swells from nothing and back over 1.0 s. The clip is 1.3 s long, so this loop
        // needs no bounds test.
        b[size_t(i)] += 0.25f * std::sin(kPi * u) * hp.process(n.next()).hp;
    }
    float t = 0;
    for (float note : {95.0f, 90.0f, 99.0f, 94.0f, 102.0f, 97.0f}) {
        bell(b, t, noteHz(note), 0.4f, 0.3f, kGlass);
        t += 0.07f;
    }
    finishOneShot(b, -17, 0.002f, 0.15f);
    return b;
}

Buffer frenzyBonus() {
    Buffer b(size_t(frames(1.0f)), 0.0f);
    thump(b, 0, 0.25f, 60, 2.0f, 0.6f);
    float t = 0;
    for (float note : {69.0f, 73.0f, 76.0f, 81.0f, 85.0f, 88.0f, 93.0f}) {
        // Notes last 90 ms but start every 45 ms, so each overlaps the next by half. The bell
        // after the loop lands at 7 * 0.045 = 0.315 s.
        tone(b, t, 0.09f, noteHz(note), noteHz(note), 0.35f, 6, 0.05f);
        t += 0.045f;
    }
    bell(b, t, noteHz(93), 0.35f, 0.35f, kBell);
    finishOneShot(b, -16, 0.001f, 0.12f);
    return b;
}

Buffer timeUp() {
    Buffer b(size_t(frames(1.2f)), 0.0f);
    tone(b, 0.0f, 0.17f, noteHz(79), noteHz(79), 0.4f);
    tone(b, 0.2f, 0.17f, noteHz(76), noteHz(76), 0.4f);
    // The two held notes start together after the short ones and sink by half a note step. They
    // end at 1.1 s, inside the 1.2 s clip.
    tone(b, 0.4f, 0.7f, noteHz(72), noteHz(71.5f), 0.45f, 4, 0.35f);
    tone(b, 0.4f, 0.7f, noteHz(64), noteHz(63.5f), 0.25f, 3, 0.35f);
    finishOneShot(b, -15, 0.002f, 0.1f);
    return b;
}

Buffer gameOver() {
    Buffer b(size_t(frames(1.9f)), 0.0f);
    tone(b, 0.0f, 0.25f, noteHz(69), noteHz(69), 0.35f, 3);
    tone(b, 0.27f, 0.25f, noteHz(65), noteHz(65), 0.35f, 3);
    // The two single notes lead to three held together, each sinking slightly. They run from 0.54
    // to 1.84 s of the 1.9 s clip, with a 0.8 s release.
    tone(b, 0.54f, 1.3f, noteHz(62), noteHz(61.6f), 0.35f, 2.5f, 0.8f);
    tone(b, 0.54f, 1.3f, noteHz(57), noteHz(56.6f), 0.25f, 2.5f, 0.8f);
    tone(b, 0.54f, 1.3f, noteHz(50), noteHz(49.6f), 0.3f, 2.5f, 0.8f);
    finishOneShot(b, -16, 0.002f, 0.3f);
    return b;
}

Buffer buttonClick() {
    Buffer b(size_t(frames(0.035f)), 0.0f);
    Noise n(71);
    Svf hp;
    hp.set(2500, 0.8f);
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = float(i) / kRate;
        // Uses the band-pass output of `hp`, not its high-pass. The noise dies much faster than
        // the tone: after 8 ms the noise is at about 7% and the 1900 Hz sine at 37%.
        b[i] = 0.6f * hp.process(n.next()).bp * std::exp(-t / 0.003f) + 0.5f * sine(ph) * std::exp(-t / 0.008f);
        advancePhase(ph, 1900.0f / kRate);
    }
    finishOneShot(b, -21, 0.001f, 0.008f);
    return b;
}

Buffer rampDown() {
    Buffer b(size_t(frames(1.0f)), 0.0f);
    // The cutoff follows the glide at 3.5 times the pitch, from about 2310 down to 385 Hz, so the
    // sound darkens as it falls.
    tone(b, 0, 0.95f, 660, 110, 0.5f, 3.5f, 0.2f);
    finishOneShot(b, -17, 0.002f, 0.05f);
    return b;
}

/// The fuse: a flickering hiss with crackles, crossfaded over its join so it loops seamlessly.
Buffer fuse() {
    // Renders `overlap` samples more than the loop needs; the crossfade below folds them into the
    // start.
    const int loop = frames(1.2f), overlap = frames(0.12f);
    Buffer raw(size_t(loop + overlap), 0.0f);
    Noise n(81);
    Svf hiss, crack;
    hiss.set(5500, 0.6f);
    crack.set(2400, 1.4f);
    float flicker = 0.8f, target = 0.8f;
    float pop = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i % 600 == 0) target = n.range(0.55f, 1.0f);
        // Moves 0.4% of the remaining way per sample, so it covers about 91% of the distance
        // before the next target, 600 samples later. The hiss wavers without steps.
        flicker += 0.004f * (target - flicker);
        // A pop comes on average once in about 1430 samples and replaces the one still fading. The
        // decay below halves it in about 138 samples.
        if (n.range(0, 1) < 0.0007f) pop = n.range(0.5f, 1.0f);
        pop *= 0.995f;
        float x = n.next();
        raw[i] = flicker * hiss.process(x).bp + 2.5f * pop * crack.process(x).bp;
    }
    Buffer b(raw.begin(), raw.begin() + loop);
    for (int i = 0; i < overlap; ++i) {  // equal-power crossfade of the overrun into the start
        float w = float(i) / float(overlap);
        // At i = 0 this is exactly raw[loop], the sample that follows the clip's last one, so the
        // wrap is continuous. By the end of the overlap it has moved over to the untouched start
        // material.
        b[size_t(i)] = raw[size_t(i)] * std::sin(0.5f * kPi * w) + raw[size_t(loop + i)] * std::cos(0.5f * kPi * w);
    }
    finishLoop(b, -24);
    return b;
}

}  // namespace

// The order here is a contract: `soundClipsOnDemand` picks results by position, so its name list
// must match these calls one for one, the cuts first. A clip added, removed or moved here needs
// the same change there, loop flag included.
std::vector<AudioClipRef> synthesizeSoundClips() {
    std::vector<AudioClipRef> clips;
    clips.reserve(40);
    auto add = [&](const char* name, Buffer b, bool loops = false) { clips.push_back(makeClip(name, std::move(b), loops)); };
    for (const CutSpec& s : kCuts) add(s.name, cut(s));
    add("Splatter-Medium-1", splatter(0.45f, 6, 1000, 101));
    add("Splatter-Medium-2", splatter(0.45f, 5, 850, 102));
    add("Splatter-Small-1", splatter(0.25f, 3, 1400, 103));
    add("Splatter-Small-2", splatter(0.25f, 2, 1200, 104));
    add("Combo", chimes({84, 88, 91}, 0.07f, 0.8f, -17));
    add("combo-3", chimes({86, 90, 93, 98}, 0.055f, 0.85f, -17));
    add("Critical", critical());
    add("powerup-peach", powerup());
    add("Throw-fruit", throwSound(0.35f, 400, 1400, 0, 111));
    add("Throw-bomb", throwSound(0.45f, 250, 900, 80, 112));
    add("CoinBagSpawn", coinBagSpawn());
    add("CoinBagSliced", coinBagSliced());
    add("Bomb-explode", explosion(1.8f, 90, 0.35f, 0.5f, -11, 121));
    add("menu-bomb", explosion(0.9f, 110, 0.2f, 0.25f, -12, 122));
    add("pome-rampdown", rampDown());
    add("Game-Mode-Select", modeSelect());
    add("continued-game", continued());
    add("Bonus-Banana-Freeze", freezeBonus());
    add("Bonus-Banana-Frenzy", frenzyBonus());
    add("time-up", timeUp());
    add("Game-Over", gameOver());
    add("Button-Click", buttonClick());
    add("Bomb-fuse", fuse(), true);
    return clips;
}

std::vector<AudioClipRef> soundClipsOnDemand() {
    // The clips are synthesized together, by synthesizeSoundClips itself, on the first use of any
    // of them: the very code that makes them at once (floating-point art follows the optimiser, so
    // each clip keeps the code around it). Names and loops are known before.
    static const char* const kRest[] = {
        "Splatter-Medium-1", "Splatter-Medium-2", "Splatter-Small-1", "Splatter-Small-2", "Combo", "combo-3",
        "Critical", "powerup-peach", "Throw-fruit", "Throw-bomb", "CoinBagSpawn", "CoinBagSliced", "Bomb-explode",
        "menu-bomb", "pome-rampdown", "Game-Mode-Select", "continued-game", "Bonus-Banana-Freeze",
        "Bonus-Banana-Frenzy", "time-up", "Game-Over", "Button-Click", "Bomb-fuse",
    };
    std::vector<ClipRecipe> recipes;
    // Shared by all the recipes' functions, so the set made by the first one called is there for
    // the others, and it lives as long as any of those functions does.
    auto made = std::make_shared<std::vector<AudioClipRef>>();
    auto add = [&](const char* name, bool loops) {
        // The recipe's position is also its index into the synthesized set, so it must be read
        // before the push below.
        const size_t i = recipes.size();
        recipes.push_back({name, loops, [made, i] {
                               // The first recipe to run pays for the whole set. Later ones find
                               // the vector filled, as taking samples out leaves its entries in
                               // place.
                               if (made->empty()) *made = synthesizeSoundClips();
                               return std::move((*made)[i]->samples);  // each taken once
                           }});
    };
    for (const CutSpec& s : kCuts) add(s.name, false);
    for (const char* name : kRest) add(name, std::string_view(name) == "Bomb-fuse");
    return clipsFrom(recipes, true);
}

// [SECTION] clips made on demand

namespace {
// Holds weak references, so waiting here does not keep a clip alive once its owners have dropped
// it. The list is created on first use.
std::vector<std::weak_ptr<const AudioClip>>& pendingClips() {
    static std::vector<std::weak_ptr<const AudioClip>> pending;
    return pending;
}
}  // namespace

std::vector<AudioClipRef> clipsFrom(const std::vector<ClipRecipe>& recipes, bool onDemand) {
    std::vector<AudioClipRef> clips;
    clips.reserve(recipes.size());
    for (const ClipRecipe& r : recipes) {
        if (!onDemand) {
            clips.push_back(synth::makeClip(r.name, r.make(), r.loops));
            continue;
        }
        auto c = std::make_shared<AudioClip>();
        c->name = r.name;
        c->loops = r.loops;
        c->make = r.make;  // the same synthesis as a clip made at once
        // Must come before the move below, which leaves `c` empty. Appending keeps the list oldest
        // first.
        pendingClips().push_back(c);
        clips.push_back(std::move(c));
    }
    return clips;
}

bool synthesizePendingClip() {
    auto& pending = pendingClips();
    while (!pending.empty()) {
        // Gives a strong reference that keeps the clip alive while it is made, or null if its
        // owners are gone.
        AudioClipRef c = pending.front().lock();
        // The entry goes whatever its state, so the loop always shrinks the list and no clip is
        // visited twice.
        pending.erase(pending.begin());
        // Clips already dropped, or made earlier through use, are skipped within the same call, so
        // a call readies at most one clip and returns true when it did.
        if (c && !c->made()) {
            c->ready();
            return true;
        }
    }
    return false;
}

}  // namespace zest
