// The two music loops. A loop is rendered on a circle: a note that rings past the end of the loop
// goes on at its start, exactly as it sounds when the loop repeats, so the join is seamless. The
// echo on the plucks and the lead is computed on the same circle.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "assets/SoundLibrary.hpp"
#include "assets/Synth.hpp"

namespace zest {

namespace {

using namespace synth;

/// A loop of whole bars with a few buses that notes are placed on, wrapping round.
class Loop {
public:
    Loop(float bpm, int bars) : beat_(60.0f / bpm), length_(size_t(frames(float(bars * 4) * 60.0f / bpm))) {
        for (auto* b : {&dry, &send}) b->assign(length_, 0.0f);
    }
    int at(float beats) const { return frames(beats * beat_) % int(length_); }
    float beats(float n) const { return n * beat_; }
    size_t length() const { return length_; }
    /// Adds a rendered note to a bus from `at` on; what passes the end goes on at the start.
    static void place(Buffer& bus, const Buffer& note, int at, float gain = 1) {
        const size_t n = bus.size();
        size_t j = size_t(at) % n, done = 0;
        while (done < note.size()) {  // in spans up to the end of the circle
            size_t span = std::min(note.size() - done, n - j);
            float* dst = bus.data() + j;
            const float* src = note.data() + done;
            for (size_t i = 0; i < span; ++i) dst[i] += gain * src[i];
            done += span;
            j = 0;
        }
    }

    Buffer dry;   ///< drums, bass, pads: the notes without echo
    Buffer send;  ///< plucks and lead: heard dry and through the echo

private:
    float beat_;
    size_t length_;
};

/// Rendered notes by key: a loop repeats its notes, so each distinct one is synthesized once.
class NoteBank {
public:
    template <class Make>
    const Buffer& get(uint64_t key, Make&& make) {
        auto it = notes_.find(key);
        if (it == notes_.end()) it = notes_.emplace(key, make()).first;
        return it->second;
    }
    static uint64_t key(int instrument, float midi, int lengthFrames = 0, int variant = 0) {
        return uint64_t(instrument) << 56 | uint64_t(std::lround(midi * 8)) << 40 | uint64_t(lengthFrames) << 8 |
               uint64_t(variant & 0xff);
    }

private:
    std::unordered_map<uint64_t, Buffer> notes_;
};

enum Instrument { kKick = 1, kClap, kHat, kShaker, kBass, kPad, kPluck, kMarimba, kLead };

// [SECTION] [SECTION] instruments (each renders one note from its start)

Buffer kick() {
    Buffer b(size_t(frames(0.35f)));
    float ph = 0, env = 1, sweep = 1;
    const float dEnv = decayFactor(0.16f), dSweep = decayFactor(0.03f);
    for (size_t i = 0; i < b.size(); ++i) {
        float a = i < 44 ? float(i) / 44 : 1.0f;
        b[i] = a * env * sine(ph);
        advancePhase(ph, (47 + 100 * sweep) / kRate);
        env *= dEnv;
        sweep *= dSweep;
    }
    return b;
}

/// Three quick bursts of band-passed noise and a short tail.
Buffer clap(uint32_t seed) {
    Buffer b(size_t(frames(0.22f)));
    Noise n(seed);
    Svf f;
    f.set(1500, 1.1f);
    const int burst = frames(0.0075f), tailStart = 3 * burst;
    const float dBurst = decayFactor(0.0025f), dTail = decayFactor(0.05f);
    float e = 1;
    for (int i = 0; i < int(b.size()); ++i) {
        if (i < tailStart && i % burst == 0) e = 1;
        b[size_t(i)] = e * f.process(n.next()).bp;
        e *= i < tailStart ? dBurst : dTail;
    }
    return b;
}

Buffer hat(float decay, uint32_t seed) {
    Buffer b(size_t(frames(decay * 6)));
    Noise n(seed);
    Svf f;
    f.set(7500, 0.8f);
    float env = 1;
    const float d = decayFactor(decay);
    for (float& v : b) {
        v = env * f.process(n.next()).hp;
        env *= d;
    }
    return b;
}

Buffer shaker(uint32_t seed) {
    Buffer b(size_t(frames(0.09f)));
    Noise n(seed);
    const int att = frames(0.008f);
    const float d = decayFactor(0.025f);
    Svf f;
    f.set(5500, 1.0f);
    float e = 1;
    for (int i = 0; i < int(b.size()); ++i) {
        float a = i < att ? float(i) / float(att) : (e *= d);
        b[size_t(i)] = a * f.process(n.next()).bp;
    }
    return b;
}

/// A round bass: a sine with a little filtered saw that closes after the attack.
Buffer bassNote(int len, float hz) {
    Buffer b(static_cast<size_t>(len));
    const int rel = frames(0.03f);
    const float invRel = 1.0f / float(rel);
    Osc s, saw;
    Svf lp;
    float cut = 1;
    const float dCut = decayFactor(0.07f);
    for (int i = 0; i < len; ++i) {
        if (i % 16 == 0) lp.set(250 + 1300 * cut, 0.8f);
        cut *= dCut;
        float a = std::min({1.0f, float(i) * (1.0f / 200), float(len - i) * invRel});
        b[size_t(i)] = a * (s.sine(hz) + 0.45f * lp.process(saw.saw(hz)).lp);
    }
    return b;
}

/// A soft pad chord: two detuned triangles per note, smoothed, with a slow attack and release.
Buffer padChord(int len, const std::array<float, 3>& notes) {
    constexpr int kLanes = 6;  // each note twice, slightly detuned; side by side
    float inc[kLanes], ph[kLanes];
    for (int k = 0; k < 3; ++k) {
        float hz = noteHz(notes[size_t(k)]);
        inc[2 * k] = hz * 0.998f / kRate;
        inc[2 * k + 1] = hz * 1.002f / kRate;
        ph[2 * k] = 0;
        ph[2 * k + 1] = 0.37f;
    }
    const int att = frames(0.25f), rel = frames(0.35f);
    const float up = 1.0f / float(att), down = 1.0f / float(rel);
    Buffer b(static_cast<size_t>(len + rel));
    float a = 0, lp = 0;
    for (int i = 0; i < len + rel; ++i) {
        a = i < len ? std::min(1.0f, a + up) : std::max(0.0f, a - down);
        float tri = 0;
        for (int v = 0; v < kLanes; ++v) {
            tri += std::fabs(ph[v] - 0.5f);
            ph[v] += inc[v];
            ph[v] -= ph[v] >= 1.0f ? 1.0f : 0.0f;
        }
        lp += 0.12f * (4 * tri - kLanes - lp);
        b[size_t(i)] = a * lp;
    }
    return b;
}

Buffer pluckNote(float hz, float decay, uint32_t seed) {
    Pluck p(hz, 0.6f, decay, seed);
    const int len = frames(decay * 3), fade = frames(0.01f);
    Buffer b(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i) b[size_t(i)] = std::min(1.0f, float(len - i) / float(fade)) * p.next();
    return b;
}

/// Marimba: a fundamental and two quickly fading overtones.
Buffer marimba(float hz) {
    struct P {
        float ratio, amp, tau;
    };
    Buffer b(size_t(frames(0.4f * 4)), 0.0f);
    for (P p : {P{1, 1, 0.4f}, P{3.93f, 0.22f, 0.12f}, P{9.2f, 0.05f, 0.05f}}) {
        float env = p.amp;
        Rotor osc(hz * p.ratio);
        const float d = decayFactor(p.tau);
        int len = std::min(int(b.size()), frames(p.tau * 4));
        for (int i = 0; i < len; ++i) {
            float a = i < 60 ? float(i) / 60 : 1.0f;
            b[size_t(i)] += a * env * osc.next();
            env *= d;
        }
    }
    const int fade = frames(0.05f);  // the last 2 % of the note, out to silence
    for (int i = 0; i < fade; ++i) b[b.size() - 1 - size_t(i)] *= float(i) / float(fade);
    return b;
}

/// A synth lead: saw and square through a low-pass that closes after the attack.
Buffer leadNote(int len, float hz) {
    const int rel = frames(0.05f);
    Buffer b(static_cast<size_t>(len + rel));
    Osc saw, sq(0.5f);
    Svf lp;
    float env = 1;
    const float d = decayFactor(0.25f);
    for (int i = 0; i < len + rel; ++i) {
        if (i % 16 == 0) lp.set(hz * (1.5f + 4 * env), 0.9f);
        float a = std::min(1.0f, float(i) / 120.0f) * (0.55f + 0.45f * env);
        if (i >= len) a *= 1 - float(i - len) / float(rel);
        b[size_t(i)] = a * lp.process(0.5f * saw.saw(hz) + 0.5f * sq.square(hz)).lp;
        env *= d;
    }
    return b;
}

/// The echoes alone of a feedback delay on the circle. The first lap leaves the start without the
/// echoes of the end; a second pass over the start adds them, and what it misses beyond twelve
/// echoes (feedback^12) is far below hearing.
Buffer echo(const Buffer& dry, int delay, float feedback) {
    const size_t n = dry.size(), d = size_t(delay);
    Buffer y = dry;
    auto pass = [&](size_t count) {
        for (size_t i = 0; i < std::min(d, count); ++i) y[i] = dry[i] + feedback * y[n - d + i];
        for (size_t i = d; i < count; ++i) y[i] = dry[i] + feedback * y[i - d];
    };
    pass(n);
    pass(std::min(n, 12 * d));
    for (size_t i = 0; i < n; ++i) y[i] -= dry[i];
    return y;
}

/// Ducks a note that starts on a beat under the kick of every beat: the pumping feel of dance music.
void duck(Buffer& b, int beatLength, float depth) {
    const float d = decayFactor(0.09f);
    float env = depth;
    int sinceBeat = 0;
    for (float& x : b) {
        if (sinceBeat == beatLength) {
            sinceBeat = 0;
            env = depth;
        }
        ++sinceBeat;
        x *= 1 - env;
        env *= d;
    }
}

struct Note {
    float beat, length, midi;
};

/// The buses summed, with a dotted echo on the send bus computed on the circle.
Buffer mixDown(Loop& loop, float echoBeats, float echoLevel) {
    Buffer out = std::move(loop.dry);
    Buffer wet = echo(loop.send, loop.at(echoBeats), 0.35f);
    for (size_t i = 0; i < out.size(); ++i) out[i] += loop.send[i] + echoLevel * wet[i];
    return out;
}

/// Places the notes every song shares the shape of: drums, bass, pad, arpeggio.
struct Band {
    Loop& loop;
    NoteBank bank;

    void kickAt(float beat, float gain) { Loop::place(loop.dry, bank.get(NoteBank::key(kKick, 0), kick), loop.at(beat), gain); }
    void clapAt(float beat, float gain, int variant) {
        Loop::place(loop.dry, bank.get(NoteBank::key(kClap, 0, 0, variant), [&] { return clap(uint32_t(100 + variant)); }),
                    loop.at(beat), gain);
    }
    void hatAt(float beat, float decay, float gain, int variant) {
        int len = frames(decay * 1000);
        Loop::place(loop.dry,
                    bank.get(NoteBank::key(kHat, 0, len, variant), [&] { return hat(decay, uint32_t(200 + variant)); }),
                    loop.at(beat), gain);
    }
    void shakerAt(float beat, float gain, int variant) {
        Loop::place(loop.dry,
                    bank.get(NoteBank::key(kShaker, 0, 0, variant), [&] { return shaker(uint32_t(300 + variant)); }),
                    loop.at(beat), gain);
    }
    void bassAt(float beat, float length, float midi, float gain) {
        int len = frames(loop.beats(length));
        Loop::place(loop.dry, bank.get(NoteBank::key(kBass, midi, len), [&] { return bassNote(len, noteHz(midi)); }),
                    loop.at(beat), gain);
    }
    /// A pad chord from a beat on; `duckDepth` > 0 pumps it under the kick of every beat.
    void padAt(float beat, float length, const std::array<float, 3>& chord, float gain, float duckDepth = 0) {
        int len = frames(loop.beats(length));
        uint64_t k = NoteBank::key(kPad, chord[0] * 16 + chord[1] * 4 + chord[2], len);
        auto make = [&] {
            Buffer b = padChord(len, chord);
            if (duckDepth > 0) duck(b, loop.at(1), duckDepth);
            return b;
        };
        Loop::place(loop.dry, bank.get(k, make), loop.at(beat), gain);
    }
    void pluckAt(float beat, float midi, float decay, float gain) {
        int len = frames(decay * 1000);
        Loop::place(loop.send,
                    bank.get(NoteBank::key(kPluck, midi, len), [&] { return pluckNote(noteHz(midi), decay, uint32_t(midi * 31)); }),
                    loop.at(beat), gain);
    }
    void marimbaAt(float beat, float midi, float gain) {
        Loop::place(loop.send, bank.get(NoteBank::key(kMarimba, midi), [&] { return marimba(noteHz(midi)); }),
                    loop.at(beat), gain);
    }
    void leadAt(float beat, float length, float midi, float gain) {
        int len = frames(loop.beats(length));
        Loop::place(loop.send, bank.get(NoteBank::key(kLead, midi, len), [&] { return leadNote(len, noteHz(midi)); }),
                    loop.at(beat), gain);
    }
};

// [SECTION] [SECTION] the songs

/// The start screen: relaxed, F major, 112 BPM, eight bars (about 17 s).
Buffer mainMenu() {
    Loop loop(112, 8);
    Band band{loop, {}};
    const std::array<std::array<float, 3>, 8> chords{{{65, 69, 72},
                                                      {64, 69, 72},
                                                      {65, 70, 74},
                                                      {64, 67, 72},
                                                      {65, 69, 72},
                                                      {64, 69, 72},
                                                      {62, 67, 70},
                                                      {64, 70, 72}}};
    const float roots[8] = {41, 45, 46, 48, 41, 45, 43, 48};
    const Note melody[] = {
        {0, 1, 69},    {1.5f, 1, 72},  {2.5f, 1, 74},  {3, 1, 72},                         // bar 1
        {4.5f, 1, 69}, {5, 1, 67},     {6, 1, 64},     {7, 1, 67},                         // 2
        {8, 1, 65},    {9.5f, 1, 74},  {10, 1, 72},    {11, 1, 70},                        // 3
        {12, 1, 69},   {13, 1, 67},    {14, 2, 64},                                        // 4
        {16, 1, 72},   {16.5f, 1, 69}, {17, 1, 72},    {18, 1, 77},  {19.5f, 1, 76},       // 5
        {20, 1, 72},   {21, 1, 74},    {21.5f, 1, 72}, {22, 1, 69},  {23, 1, 67},          // 6
        {24, 1, 70},   {25, 1, 69},    {25.5f, 1, 67}, {26.5f, 1, 74},                     // 7
        {28, 2, 72},   {30.5f, 1, 67}, {31.5f, 1, 65},                                     // 8
    };
    const Note bassLine[] = {{0, 0.9f, 0}, {1.5f, 0.45f, 7}, {2, 0.7f, 0}, {3, 0.45f, 12}, {3.5f, 0.45f, 7}};
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    const float shake[4] = {0.10f, 0.05f, 0.16f, 0.05f};
    for (int bar = 0; bar < 8; ++bar) {
        float b0 = float(bar * 4);
        const auto& c = chords[size_t(bar)];
        band.padAt(b0, 4, c, 0.05f);
        for (const Note& bn : bassLine) band.bassAt(b0 + bn.beat, bn.length, roots[bar] + bn.midi, 0.32f);
        const float tones[4] = {c[0] + 12, c[1] + 12, c[2] + 12, c[0] + 24};
        for (int k = 0; k < 8; ++k) band.pluckAt(b0 + 0.5f * float(k), tones[arp[k]], 0.35f, k % 2 ? 0.09f : 0.13f);
        band.kickAt(b0, 0.55f);
        band.kickAt(b0 + 2, 0.55f);
        if (bar % 4 == 3) band.kickAt(b0 + 3.5f, 0.4f);
        band.clapAt(b0 + 1, 0.25f, 0);
        band.clapAt(b0 + 3, 0.25f, 1);
        for (int s = 0; s < 16; ++s) band.shakerAt(b0 + 0.25f * float(s), shake[s % 4], s % 3);
    }
    for (const Note& m : melody) band.marimbaAt(m.beat, m.midi, 0.3f);
    Buffer out = mixDown(loop, 0.75f, 0.35f);
    finishLoop(out, -12);
    return out;
}

/// The arcade mode: driving, A minor, 128 BPM, eight bars (15 s).
Buffer arcade() {
    Loop loop(128, 8);
    Band band{loop, {}};
    const std::array<std::array<float, 3>, 4> chords{{{64, 69, 72}, {65, 69, 72}, {64, 67, 72}, {62, 67, 71}}};
    const float roots[4] = {45, 41, 48, 43};
    const Note melody[] = {
        {0, 0.5f, 76},    {0.75f, 0.25f, 74}, {1, 0.5f, 72},     {1.5f, 0.5f, 69},   {2.5f, 0.5f, 72},
        {3, 0.5f, 74},    {3.5f, 0.5f, 76},                                                          // bar 1
        {4, 0.75f, 72},   {5, 0.5f, 69},      {5.5f, 0.5f, 72},  {6, 0.5f, 74},      {6.5f, 0.5f, 72},
        {7, 1, 69},                                                                                  // 2
        {8, 0.5f, 67},    {8.5f, 0.5f, 72},   {9, 0.5f, 76},     {9.5f, 0.75f, 79},  {10.5f, 0.5f, 76},
        {11, 0.5f, 74},   {11.5f, 0.5f, 72},                                                         // 3
        {12, 1, 74},      {13, 0.5f, 71},     {13.5f, 0.5f, 74}, {14, 1, 67},                        // 4
        {16, 0.5f, 81},   {16.5f, 0.5f, 79},  {17, 0.5f, 76},    {17.5f, 0.5f, 74},  {18, 0.5f, 76},
        {18.5f, 0.5f, 69}, {19, 0.5f, 72},    {19.5f, 0.5f, 74},                                     // 5
        {20, 0.5f, 72},   {20.5f, 0.5f, 74},  {21, 0.5f, 72},    {21.5f, 0.5f, 69},  {22, 0.5f, 65},
        {22.5f, 0.5f, 69}, {23, 1, 72},                                                              // 6
        {24, 0.5f, 67},   {24.5f, 0.5f, 72},  {25, 0.5f, 76},    {25.5f, 0.75f, 79}, {26.5f, 0.5f, 76},
        {27, 0.5f, 74},   {27.5f, 0.5f, 72},                                                         // 7
        {28, 0.5f, 74},   {28.5f, 0.5f, 76},  {29, 1, 79},       {30, 0.5f, 71},     {30.5f, 0.5f, 74},
        {31, 1, 76},                                                                                 // 8
    };
    const int arp[8] = {0, 1, 2, 3, 1, 2, 3, 2};
    for (int bar = 0; bar < 8; ++bar) {
        float b0 = float(bar * 4);
        const auto& c = chords[size_t(bar % 4)];
        band.padAt(b0, 4, c, 0.045f, 0.6f);
        float r = roots[bar % 4];
        for (int k = 0; k < 8; ++k) band.bassAt(b0 + 0.5f * float(k), 0.4f, r + (k % 2 ? 12.0f : 0.0f), 0.3f);
        const float tones[4] = {c[0] + 12, c[1] + 12, c[2] + 12, c[0] + 24};
        for (int k = 0; k < 16; ++k) band.pluckAt(b0 + 0.25f * float(k), tones[arp[k % 8]], 0.2f, k % 4 ? 0.07f : 0.1f);
        for (int k = 0; k < 4; ++k) band.kickAt(b0 + float(k), 0.6f);
        band.clapAt(b0 + 1, 0.3f, 0);
        band.clapAt(b0 + 3, 0.3f, 1);
        for (int k = 0; k < 4; ++k) band.hatAt(b0 + float(k) + 0.5f, 0.03f, 0.22f, k % 2);
        if (bar % 2 == 1) band.hatAt(b0 + 3.5f, 0.12f, 0.14f, 0);
        for (int s = 0; s < 16; ++s) band.shakerAt(b0 + 0.25f * float(s), s % 2 ? 0.04f : 0.07f, s % 3);
        if (bar == 7)
            for (int k = 0; k < 4; ++k) band.clapAt(b0 + 3 + 0.25f * float(k), 0.12f + 0.06f * float(k), 2 + k % 2);
    }
    for (const Note& m : melody) band.leadAt(m.beat, m.length * 0.9f, m.midi, 0.16f);
    Buffer out = mixDown(loop, 0.75f, 0.3f);
    finishLoop(out, -12);
    return out;
}

}  // namespace

namespace {
const std::vector<ClipRecipe>& musicRecipes() {
    static const std::vector<ClipRecipe> recipes = {
        {"MainMenuMusic", true, [] { return mainMenu(); }},
        {"ArcadeMusic", true, [] { return arcade(); }},
    };
    return recipes;
}
}  // namespace

std::vector<AudioClipRef> synthesizeMusic() { return clipsFrom(musicRecipes(), false); }
std::vector<AudioClipRef> musicOnDemand() { return clipsFrom(musicRecipes(), true); }

}  // namespace zest
