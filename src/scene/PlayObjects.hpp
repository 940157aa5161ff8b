#pragma once
// The play field's objects and templates: the fruit thrower with its fruit template (body, trigger,
// halves, juice burst), stains, splashes, markers, the special fruit effects, the blade with its
// trail, the mode flags, and the critical-strike area that each bomb carries. The game scene calls
// `buildPlayObjects` once and wires the results into the game controller.
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

class BladeManager;
class FruitSpawner;
class GameModemanager;
class GameObject;
class Sprite;
class SpriteRenderer;
class World;
namespace art {
class GameArt;
}

/// Collider category of fruits. Fruits do not meet fruits: no behaviour on either side listens for
/// it, and a crowded field would otherwise track every overlapping pair of them.
constexpr uint32_t kFruitCategory = 1u << 1;

/// The pictures the play objects draw; any may be null (drawn as nothing).
struct PlaySprites {
    std::vector<const Sprite*> fruits;  ///< whole fruit of each type
    std::vector<const Sprite*> halves;  ///< half of each type, same order (the second half mirrors it)
    const Sprite* startFruit = nullptr;      ///< the start screen's own fruit, and its half
    const Sprite* startHalf = nullptr;
    std::vector<const Sprite*> modeFruits;   ///< each mode's own fruit (classic, arcade, zen), and halves
    std::vector<const Sprite*> modeHalves;
    const Sprite* stain = nullptr;
    const Sprite* splash = nullptr;          ///< directional splash, drawn along local x
    const Sprite* juiceDrop = nullptr;       ///< particle of the juice burst
    const Sprite* missMarker = nullptr;
    const Sprite* criticalMarker = nullptr;
    const Sprite* glow = nullptr;            ///< soft disc behind a special fruit
    const Sprite* freezeFruit = nullptr;     ///< drawn over a fruit that became the freeze fruit
    const Sprite* frenzyFruit = nullptr;     ///< drawn over a fruit that became the frenzy fruit
    const Sprite* freezeParticle = nullptr;
    const Sprite* frenzyParticle = nullptr;
    const Sprite* trail = nullptr;           ///< the default blade trail's texture
    Color trailHead{1, 1, 1, 1};
    Color trailTail{0.6f, 0.85f, 1, 0};
};

struct PlayObjects {
    FruitSpawner* fruitSpawner = nullptr;
    BladeManager* blade = nullptr;
    GameModemanager* modes = nullptr;
    GameObject* fruitTemplate = nullptr;
    GameObject* trailTemplate = nullptr;
};

/// Sorting orders of the play field, back to front.
namespace play_order {
constexpr int kStain = 1;
constexpr int kSplash = 2;
constexpr int kSpecialAura = 9;
constexpr int kFruit = 10;
constexpr int kBomb = 10;  ///< bombs and coin bags, among the fruits
constexpr int kHalf = 11;
constexpr int kJuice = 12;
constexpr int kSmoke = 12;  ///< a cut bomb's smoke, under its flash
constexpr int kFlash = 13;  ///< a bomb's fuse spark and explosion
constexpr int kCoin = 14;   ///< coins from a bag, the freeze's flakes and the frenzy's flames
constexpr int kBlast = 16;  ///< a cut bomb's debris, embers, flash and shock wave
constexpr int kMarker = 20;
constexpr int kTrail = 30;
constexpr int kWhiteOut = 40;  ///< a cut bomb's white-out over the whole field
}  // namespace play_order

/// A sprite renderer on `obj` drawing `sprite` (null: nothing) at sorting order `order`.
SpriteRenderer& addSprite(GameObject& obj, const Sprite* sprite, int order);

/// The play objects' pictures from the game's drawn art (see docs/art.md).
PlaySprites artPlaySprites(const art::GameArt& art);

/// Builds the play objects (call inside the scene's build scope, after the game controller).
PlayObjects buildPlayObjects(World& world, const PlaySprites& sprites);

/// Gives a bomb (or bomb template) its critical-strike area: an untagged child with a trigger circle
/// of `radius` and `FruitCriticalStrike`.
GameObject& addCriticalStrikeArea(World& world, GameObject& bomb, float radius);

}  // namespace zest
