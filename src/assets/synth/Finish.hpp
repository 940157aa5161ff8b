#pragma once
// The finishing passes that make every synthesized clip clean: no DC, no clicks at its ends, peaks
// below -1 dBFS, similar loudness; loops keep their join seamless.
#include "assets/synth/Dsp.hpp"

namespace zest::synth {

constexpr float kPeakCeiling = 0.891f;  ///< -1 dBFS
/// Every one-shot sits this many dB above the level its recipe names: the recipes keep their
/// balance among themselves, and the game's mix as a whole is as loud as a mobile game's usually is.
constexpr float kOneShotLiftDb = 4;

/// Makes a one-shot clean: removes DC, sets its loudness (the loudest 50 ms at `loudnessDb` RMS,
/// lifted by kOneShotLiftDb),
/// keeps its peaks below -1 dBFS with a soft knee, fades in and out to exact silence and leaves no
/// mean offset.
void finishOneShot(Buffer& b, float loudnessDb, float fadeInSeconds = 0.002f, float fadeOutSeconds = 0.02f);

/// The same for a loop: only operations that keep the join seamless (mean removal, gain, a
/// memoryless soft knee).
void finishLoop(Buffer& b, float loudnessDb);

AudioClipRef makeClip(const char* name, Buffer samples, bool loops = false);

}  // namespace zest::synth
