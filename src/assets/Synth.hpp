#pragma once
// The building blocks for synthesizing the game's sounds, in one include: the basics (rate, buffers,
// sine table), a seeded noise source, a state-variable filter, band-limited oscillators, a sine by
// rotation, a plucked string, and the finishing passes. Everything is deterministic: the same seeds
// give the same samples on every platform.
#include "assets/synth/Dsp.hpp"
#include "assets/synth/Finish.hpp"
#include "assets/synth/Noise.hpp"
#include "assets/synth/Osc.hpp"
#include "assets/synth/Pluck.hpp"
#include "assets/synth/Rotor.hpp"
#include "assets/synth/Svf.hpp"
