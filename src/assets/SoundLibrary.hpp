#pragma once
// The game's sounds, synthesized at start-up (no sound files ship with the game).
#include <vector>

#include "engine/audio/AudioClip.hpp"

namespace zest {

/// Every named clip the sound manager plays (cuts, splatters, throws, bombs, combos, coins, bonuses,
/// stings, the button click), each name once, plus the bomb fuse loop "Bomb-fuse". Deterministic.
std::vector<AudioClipRef> synthesizeSoundClips();

/// The two music loops, "MainMenuMusic" and "ArcadeMusic": seamless, 15 to 18 seconds each.
std::vector<AudioClipRef> synthesizeMusic();

}  // namespace zest
