#pragma once
// The bomb thrower: a pool of six bombs, made once before its first frame and switched on and off,
// and the bomb waves the game controller asks for (`spawnBomb`): that many bombs, one after another
// with pauses of 0.2 to 1.5 s of game time. A new wave starts only while `ActivateBombSpawner` is
// set; a wave under way goes on after the game ends or the gate closes, but a wave due to begin
// after the game is over throws nothing. A bomb due while all six are out is skipped.
//
// A cut (`activateExplosion`, from the blade) stops every wave still running, explodes the bomb
// where it hangs, reports to the game controller with the thrower's own position, shakes the camera
// and returns the bomb to the pool 1 s later. Two bombs cut in one stroke each do all of this.
#include <vector>

#include "engine/core/Behaviour.hpp"

namespace zest {

class Bomb;
class BombBlast;

class BombSpawner : public Behaviour {
    ZEST_COMPONENT(BombSpawner)
public:
    static constexpr int kPoolSize = 6;
    static constexpr float kShakeMagnitude = 0.5f;
    static constexpr float kShakeDuration = 0.5f;
    static constexpr float kReturnDelay = 1;

    GameObject* bombPref = nullptr;
    bool ActivateBombSpawner = false;
    /// The look of a cut (flash, ring, smoke, debris, white-out, kick, vibration): a free one of
    /// these plays at each cut bomb. Set by the scene; none: the explosion animation alone.
    std::vector<BombBlast*> blasts;

    void Start() override;

    /// Starts a wave of `noOfBombsToSpawn` bombs, only while `ActivateBombSpawner` is set.
    void spawnBomb(int noOfBombsToSpawn);
    /// The first bomb of the pool that is switched off, or null.
    GameObject* getPooledBomb();
    void activateExplosion(Bomb& bombToExplode);

    const std::vector<GameObject*>& pool() const { return bombsPool; }
    GameObject* lastBomb() const;
    /// Waves still throwing.
    int runningWaves() const;
    /// Waves started so far, and the number of bombs the last one was asked for.
    int wavesStarted() const { return wavesStarted_; }
    int lastWaveSize() const { return lastWaveSize_; }

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    Routine EachBombSpawnDelay(int noOfBombsToSpawn);
    Routine DisableBomb(ObjectId bombToDisable);
    void playBlast(Vec2 at);

    ObjectId localBombGO{};
    Bomb* localBomb = nullptr;
    std::vector<GameObject*> bombsPool;
    std::vector<RoutineId> waves_;
    int wavesStarted_ = 0;
    int lastWaveSize_ = 0;
};

}  // namespace zest
