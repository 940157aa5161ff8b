#pragma once
// The bomb thrower with its bomb template (body, trigger, fuse channel, the explosion animation on
// the first child, the critical-strike area on an untagged child) and the coin bag template (body,
// trigger, the coin burst on a child). The game scene calls `buildBombObjects` once, after the play
// objects, and wires the results into the game controller and the fruit thrower.
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class BombSpawner;
class GameObject;
class Sprite;
class World;

/// The pictures of bombs and bags; any may be null (drawn as nothing).
struct BombSprites {
    const Sprite* bomb = nullptr;
    const Sprite* spark = nullptr;  ///< the burning fuse's spark
    const Sprite* flash = nullptr;  ///< the explosion's flash
    const Sprite* coinBag = nullptr;
    const Sprite* coin = nullptr;   ///< particle of the coin burst
    const Sprite* flake = nullptr;  ///< particle of the freeze
    const Sprite* flame = nullptr;  ///< particle of the frenzy
    const Sprite* shockwave = nullptr;  ///< the cut's expanding ring
    const Sprite* smoke = nullptr;
    const Sprite* ember = nullptr;      ///< sparks of the cut
    const Sprite* debris = nullptr;     ///< shards of the shell
    const Sprite* white = nullptr;      ///< the white-out over the field
};

struct BombObjects {
    BombSpawner* bombSpawner = nullptr;
    GameObject* bombTemplate = nullptr;
    GameObject* coinBagTemplate = nullptr;
};

namespace art {
class GameArt;
}

/// The game's drawn pictures of bombs, explosions, bags and coins.
BombSprites artBombSprites(const art::GameArt& art);

/// Builds the bomb thrower and both templates (call inside the scene's build scope). `fuse` is the
/// clip each bomb's own channel loops while the bomb is out.
BombObjects buildBombObjects(World& world, const BombSprites& sprites, AudioClipRef fuse);

class ParticleSystem;

/// The two special-mode effects, switched off until a freeze or frenzy plays them: flakes drifting
/// down over the whole field, and flames rising from its bottom edge.
struct SpecialModeParticles {
    ParticleSystem* freeze = nullptr;
    ParticleSystem* frenzy = nullptr;
};
SpecialModeParticles buildSpecialModeParticles(World& world, const BombSprites& sprites);

}  // namespace zest
