#pragma once
// The game's sounds, synthesized at start-up or on demand (no sound files ship with the game).
#include <functional>
#include <vector>

#include "engine/audio/AudioClip.hpp"

namespace zest {

/// How one clip is made: its name, whether it loops, and its synthesis.
struct ClipRecipe {
    const char* name;
    bool loops;
    std::function<std::vector<float>()> make;
};

/// Every named clip the sound manager plays (cuts, splatters, throws, bombs, combos, coins, bonuses,
/// stings, the button click), each name once, plus the bomb fuse loop "Bomb-fuse". Deterministic.
std::vector<AudioClipRef> synthesizeSoundClips();
/// The same clips, synthesized (all together) on the first use of one or by
/// `synthesizePendingClip` (the same samples, so nothing heard or timed changes); start-up then
/// makes none of them.
std::vector<AudioClipRef> soundClipsOnDemand();

/// The two music loops, "MainMenuMusic" and "ArcadeMusic": seamless, 15 to 18 seconds each.
std::vector<AudioClipRef> synthesizeMusic();
/// The music loops made on demand, as `soundClipsOnDemand`.
std::vector<AudioClipRef> musicOnDemand();

/// Clips of recipes, made now or on demand (an on-demand clip joins the pending list).
std::vector<AudioClipRef> clipsFrom(const std::vector<ClipRecipe>& recipes, bool onDemand);
/// Synthesizes the oldest pending on-demand clip not made yet (a front end calls it when it has
/// time, one clip a frame after the first); false when none is left.
bool synthesizePendingClip();

}  // namespace zest
