/*
 * Throws bombs as timed waves from a fixed pool and carries a cut bomb through its explosion back
 * to that pool. `Start` fills `bombsPool` with switched-off instances; `spawnBomb` then starts one
 * coroutine per wave and keeps its id in `waves_`, so waves can overlap. A bomb's active state is
 * the only record of whether it is in use: the wave routine sets it, `getPooledBomb` reads it and
 * `DisableBomb` clears it. `activateExplosion` ends the waves through the stored ids, while the
 * bomb's own return runs in a separate routine.
 */
#include "play/BombSpawner.hpp"

#include <algorithm>

#include "engine/render/Animator.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/core/World.hpp"
#include "play/BombBlast.hpp"
#include "play/Bomb.hpp"
#include "play/Referee.hpp"

namespace zest {

namespace {
// Drawn afresh before each bomb, the first included, so a wave of 3 spreads over roughly 0.6 to
// 4.5 s.
constexpr float kMinPause = 0.2f;
constexpr float kMaxPause = 1.5f;
}  // namespace

void BombSpawner::Start() {
    bombsPool.clear();
    if (!bombPref) return;
    // Each bomb sets itself up as it is made (it is thrown right after being switched on later).
    for (int i = 0; i < kPoolSize; ++i) {
        GameObject& b = world().Instantiate(*bombPref, &gameObject());
        b.setName("Bomb " + std::to_string(i));
        b.SetActive(false);
        bombsPool.push_back(&b);
    }
}

void BombSpawner::spawnBomb(int noOfBombsToSpawn) {
    if (!ActivateBombSpawner) return;
    // Ids of finished waves are dropped here, otherwise the list would grow with each wave until
    // the next cut clears it.
    std::erase_if(waves_, [this](RoutineId id) { return !world().routines().isRunning(id); });
    ++wavesStarted_;
    lastWaveSize_ = noOfBombsToSpawn;
    waves_.push_back(StartCoroutine(EachBombSpawnDelay(noOfBombsToSpawn)));
}

Routine BombSpawner::EachBombSpawnDelay(int noOfBombsToSpawn) {
    // Tested once, as the wave begins, and not again between bombs.
    if (Referee::current().isGameOver()) co_return;
    for (int i = 0; i < noOfBombsToSpawn; ++i) {
        co_await WaitForSeconds{world().random.Range(kMinPause, kMaxPause)};
        GameObject* bomb = getPooledBomb();
        if (!bomb) continue;  // all six are out: this one is skipped
        localBombGO = bomb->id();
        localBomb = bomb->GetComponent<Bomb>();
        // Switching on takes the bomb out of the free ones and comes before the throw, so
        // `BombEnabled` acts on an active object.
        bomb->SetActive(true);
        if (localBomb) localBomb->BombEnabled();
    }
}

GameObject* BombSpawner::getPooledBomb() {
    // A cut bomb is hidden but still active until `DisableBomb` runs, so it cannot be picked while
    // its explosion plays.
    for (GameObject* b : bombsPool)
        if (!b->activeSelf()) return b;
    return nullptr;
}

void BombSpawner::activateExplosion(Bomb& bombToExplode) {
    for (RoutineId id : waves_) StopCoroutine(id);
    waves_.clear();
    if (bombToExplode.BombCollider) bombToExplode.BombCollider->setEnabled(false);
    if (bombToExplode.BombSpriteRenderer) bombToExplode.BombSpriteRenderer->setEnabled(false);
    if (Rigidbody2D* rb = bombToExplode.BombRB) {
        // The freeze is undone in `DisableBomb`; left on, it would hold the body at its next
        // throw.
        rb->freezeAll(true);
        rb->stop();
    }
    bombToExplode.setExploded(true);
    if (GameObject* fx = bombToExplode.gameObject().child(0))
        if (auto* anim = fx->GetComponent<Animator>()) anim->SetTrigger("explode");
    playBlast(bombToExplode.transform().position());
    Referee& referee = Referee::current();
    referee.Bombsliced(transform().position());
    referee.ShakeCamera(kShakeMagnitude, kShakeDuration);
    // Passed by id, so a bomb destroyed during the delay is simply not found. The routine is not
    // added to `waves_`, so another cut does not cancel this return.
    StartCoroutine(DisableBomb(bombToExplode.gameObject().id()));
}

Routine BombSpawner::DisableBomb(ObjectId bombToDisable) {
    co_await WaitForSeconds{kReturnDelay};
    GameObject* bomb = world().find(bombToDisable);
    if (!bomb) co_return;
    if (auto* rb = bomb->GetComponent<Rigidbody2D>()) rb->freezeAll(false);
    bomb->SetActive(false);
}

void BombSpawner::playBlast(Vec2 at) {
    BombBlast* pick = nullptr;
    for (BombBlast* b : blasts)
        if (b && !b->playing()) {
            pick = b;
            break;
        }
    if (!pick && !blasts.empty()) pick = blasts.front();  // all busy: the first starts again
    if (pick) pick->Play(at);
}

GameObject* BombSpawner::lastBomb() const { return world().find(localBombGO); }

int BombSpawner::runningWaves() const {
    return int(std::count_if(waves_.begin(), waves_.end(),
                             [this](RoutineId id) { return world().routines().isRunning(id); }));
}

void BombSpawner::fields(FieldVisitor& in) {
    in.ref("bombPref", bombPref);
    in.field("ActivateBombSpawner", ActivateBombSpawner);
    in.handle("localBombGO", lastBomb());
    int out = 0;
    for (GameObject* b : bombsPool) out += b->activeSelf() ? 1 : 0;
    in.field("bombsPool", int(bombsPool.size()));
    in.field("bombsOut", out);
    in.field("runningWaves", runningWaves());
    in.field("wavesStarted", wavesStarted_);
    in.field("lastWaveSize", lastWaveSize_);
}

}  // namespace zest
