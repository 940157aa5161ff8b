/*
 * Runs a fixed pool of fruits in which the active switch doubles as the free list: a switched-off
 * fruit is free, and taking one switches it on. Each frame first serves start and mode fruits that
 * still wait for a free one, then, while canSpawn is set, counts the delay down and makes a throw.
 * A throw picks its position, gives the coin bag its chance there and pushes the fruit as a
 * special or an ordinary one. Awake has to fill the pool and Start has to read the screen bounds
 * before any placement.
 */
#include "play/FruitSpawner.hpp"

#include "audio/Sound.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/core/World.hpp"
#include "play/CoinBag.hpp"
#include "play/Fruit.hpp"
#include "play/Referee.hpp"

namespace zest {

namespace {
constexpr float kMinSpawnDelay = 0.4f;
constexpr float kEdgeMargin = 4;     // throws start at least this far inside both side edges
constexpr float kSidePush = 0.7f;    // sideways impulse of an ordinary throw, toward the middle
constexpr float kModeFruitForce = 11;
constexpr float kModeFruitForceStep = 2.3f;
constexpr float kBagUp = 12;  // a coin bag's upward impulse
constexpr float kBagMinSpin = 0.2f;
constexpr float kBagMaxSpin = 0.8f;
}  // namespace

void FruitSpawner::Awake() {
    canSpawn = false;
    fruitPool.clear();
    if (!fruitPref) return;
    // Built switched off: a pooled fruit wakes when it first leaves the pool.
    World::BuildScope scope(world());
    for (int i = 0; i < kPoolSize; ++i) {
        GameObject& f = world().Instantiate(*fruitPref, &gameObject());
        // Stable names, so tools can reach a pooled fruit by name ("Fruit 3").
        f.setName("Fruit " + std::to_string(i));
        f.SetActive(false);
        fruitPool.push_back(&f);
    }
}

void FruitSpawner::Start() {
    ScreenBounds = Referee::current().screenBounds();
}

void FruitSpawner::Update() {
    if (startFruitWaiting_) placeStartFruit();
    // The index carries on from the last frame, so a third mode fruit placed late still gets the
    // look and push of index 2. Each placement uses up a free fruit, hence the check on every
    // round.
    while (modeFruitsPlaced_ < modeFruitsWanted_) {
        if (!getFreeFruitExists()) break;
        placeModeFruit(modeFruitsPlaced_++);
    }
    if (!canSpawn) return;
    // The frame that takes the delay below zero still returns here, so the throw comes one frame
    // later. While canSpawn is off the delay stands still.
    if (fruitSpawnDelay >= 0) {
        fruitSpawnDelay -= world().time.deltaTime;
        return;
    }
    throwDue();
    // A new delay is drawn even when the throw found no free fruit: such a throw is dropped, not
    // queued.
    float maxDelay = Referee::current().maxFruitSpawnDelay();
    fruitSpawnDelay = world().random.Range(kMinSpawnDelay, maxDelay);
}

bool FruitSpawner::getFreeFruitExists() const {
    for (GameObject* f : fruitPool)
        if (!f->activeSelf()) return true;
    return false;
}

void FruitSpawner::throwDue() {
    Fruit* fruit = getPooledFruit();
    // With no fruit free the bag's chance is skipped too, and a pending SPECIAL_FRUIT stays set
    // for the next throw.
    if (!fruit) return;
    Random& rnd = world().random;
    localFruit = fruit->gameObject().id();
    // With a half width of 9, for example, the start lies between -5 and 5.
    fruitSpawnX = rnd.Range(kEdgeMargin - ScreenBounds.x, ScreenBounds.x - kEdgeMargin);
    fruit->transform().setPosition({fruitSpawnX, -ScreenBounds.y});
    // Needs fruitSpawnX from this throw, as the bag starts at the same place. The bag's value is a
    // whole number from 10 to 19.
    SpawnCoinsBag(rnd.Range(10, 20));
    if (SPECIAL_FRUIT) {
        SpawnSpecialFruit(*fruit);
        return;
    }
    float h = fruitSpawnX < 0 ? kSidePush : -kSidePush;
    float up = rnd.Range(minFruitSpawnForceY, maxFruitSpawnForceY);
    if (Rigidbody2D* rb = fruit->body()) rb->AddForce({h, up}, ForceMode2D::Impulse);
    Sound::Play("Throw-fruit", 1, true);
}

Fruit* FruitSpawner::getPooledFruit() {
    for (GameObject* obj : fruitPool) {
        if (obj->activeSelf()) continue;
        // Switched on before it gets its type, because the first switching on is also what wakes a
        // pooled fruit.
        obj->SetActive(true);
        Fruit* fruit = obj->GetComponent<Fruit>();
        // With no types listed the fruit goes out with the look it already has.
        if (!fruit || FruitTypes.empty()) return fruit;
        fruitTypeIndex = world().random.Range(0, int(FruitTypes.size()));
        // A type without a matching entry in the half list gets a null half image instead of a
        // read past the end.
        const Sprite* slice = size_t(fruitTypeIndex) < FruitSliceTypes.size() ? FruitSliceTypes[size_t(fruitTypeIndex)] : nullptr;
        fruit->ChangeFruitSprite(FruitTypes[size_t(fruitTypeIndex)], slice);
        return fruit;
    }
    return nullptr;
}

void FruitSpawner::SpawnSpecialFruit(Fruit& specialFruit) {
    if (Rigidbody2D* rb = specialFruit.body()) rb->AddForce({0, SpecialFruitSpawnForce}, ForceMode2D::Impulse);
    int index = world().random.Range(0, int(SpecialFruitEffects.size()));
    // The bounds check also covers an empty effect list, which gives a null effect.
    const GameObject* effect = size_t(index) < SpecialFruitEffects.size() ? SpecialFruitEffects[size_t(index)] : nullptr;
    specialFruit.SpecialFruitSpawned(effect, index);
    // The request is used up by this one throw. SpecialFruitSpawned stays set afterwards, and in
    // this class RetireFruitsInPlay is what clears it.
    SPECIAL_FRUIT = false;
    SpecialFruitSpawned = true;
}

void FruitSpawner::SpawnCoinsBag(int coinsInTheBag) {
    // The chance: once the score has reached 30, a throw brings a bag when the score is a multiple
    // of a whole number drawn from 5 to 10 (both included).
    World& w = world();
    int t = Referee::current().score();
    // The divisor is drawn before the checks, so it costs one random draw whatever the score. A
    // score of 30 brings a bag for 5, 6 or 10, a score of 42 for 6 or 7, and a score of 31 never
    // does.
    int d = w.random.Range(5, 11);
    if (t < 30 || t % d != 0 || !coinBagPref) return;
    // The bag stands free in the scene, at the foot of this throw's fruit.
    GameObject& bag = w.Instantiate(*coinBagPref, {fruitSpawnX, -ScreenBounds.y}, 0);
    CoinBag& coins = bag.AddComponent<CoinBag>();
    coins.coinBagValue = coinsInTheBag;
    if (auto* rb = bag.GetComponent<Rigidbody2D>()) {
        rb->AddTorque(w.random.Range(kBagMinSpin, kBagMaxSpin), ForceMode2D::Impulse);
        rb->AddForce({fruitSpawnX < 0 ? kSidePush : -kSidePush, kBagUp}, ForceMode2D::Impulse);
    }
    Sound::Play("CoinBagSpawn", 1, true);
}

void FruitSpawner::startGameFruitSpawn(Vec2 startSpawnPosition) {
    startFruitPosition_ = startSpawnPosition;
    startFruitRequested_ = true;
    // Set before the first try; placeStartFruit clears it once it gets a fruit, and until then
    // Update tries again.
    startFruitWaiting_ = true;
    placeStartFruit();
}

void FruitSpawner::placeStartFruit() {
    Fruit* fruit = getPooledFruit();
    if (!fruit) return;  // tried again next frame
    startFruitWaiting_ = false;
    if (StartFruitType) fruit->showAs(StartFruitType, StartFruitSliceType);
    fruit->transform().setPosition(startFruitPosition_);
    fruit->StartFruitSpawned();
}

void FruitSpawner::SpawnGamemodeFruits(int noOfGameModes) {
    modeFruitsPlaced_ = 0;
    // A new request starts again at index 0 and replaces what was still waiting from the one
    // before, while modeFruitsRequested_ keeps adding up.
    modeFruitsWanted_ = noOfGameModes;
    modeFruitsRequested_ += noOfGameModes;
    while (modeFruitsPlaced_ < modeFruitsWanted_ && getFreeFruitExists()) placeModeFruit(modeFruitsPlaced_++);
}

void FruitSpawner::placeModeFruit(int i) {
    Fruit* fruit = getPooledFruit();
    if (!fruit) return;
    if (size_t(i) < GameModeFruitTypes.size() && GameModeFruitTypes[size_t(i)])
        fruit->showAs(GameModeFruitTypes[size_t(i)],
                      size_t(i) < GameModeFruitSliceTypes.size() ? GameModeFruitSliceTypes[size_t(i)] : nullptr);
    fruit->transform().setPosition({0, -ScreenBounds.y});
    // All mode fruits start at the middle of the bottom edge, so the push sets them apart: 11 for
    // index 0, 8.7 for index 1 and 6.4 for index 2.
    if (Rigidbody2D* rb = fruit->body())
        rb->AddForce({0, kModeFruitForce - kModeFruitForceStep * float(i)}, ForceMode2D::Impulse);
    fruit->GameModeFruitsSpawned(i);
}

void FruitSpawner::GameModeSelected() {
    // Cancels mode fruits still waiting for a free one; otherwise Update would go on placing them
    // after the choice.
    modeFruitsPlaced_ = modeFruitsWanted_ = 0;
    for (GameObject* obj : fruitPool) {
        Fruit* fruit = obj->GetComponent<Fruit>();
        if (!fruit) continue;
        if (obj->activeSelf())
            fruit->throwFruit();
        else
            fruit->actualFruit = true;
    }
}

void FruitSpawner::RetireFruitsInPlay() {
    for (GameObject* obj : fruitPool)
        if (obj->activeSelf())
            if (Fruit* fruit = obj->GetComponent<Fruit>()) fruit->retire();
    SpecialFruitSpawned = false;
    // Drops a special fruit that was due but not yet thrown, so it cannot turn up in the new game.
    SPECIAL_FRUIT = false;
}

void FruitSpawner::fields(FieldVisitor& in) {
    in.ref("fruitPref", fruitPref);
    in.ref("coinBagPref", coinBagPref);
    in.field("minFruitSpawnForceY", minFruitSpawnForceY);
    in.field("maxFruitSpawnForceY", maxFruitSpawnForceY);
    in.field("canSpawn", canSpawn);
    in.field("SPECIAL_FRUIT", SPECIAL_FRUIT);
    in.field("SpecialFruitSpawned", SpecialFruitSpawned);
    in.field("SpecialFruitSpawnForce", SpecialFruitSpawnForce);
    in.field("fruitSpawnDelay", fruitSpawnDelay);
    // A null entry becomes an empty string, so positions in the reported list match the indexes of
    // the real one.
    auto names = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto* item : list) out.push_back(item ? item->name : std::string());
        return out;
    };
    in.field("FruitTypes", names(FruitTypes));
    in.field("FruitSliceTypes", names(FruitSliceTypes));
    std::vector<std::string> effects;
    for (const GameObject* e : SpecialFruitEffects) effects.push_back(e ? e->name() : std::string());
    in.field("SpecialFruitEffects", effects);
    in.links(SpecialFruitEffects);
}

}  // namespace zest
