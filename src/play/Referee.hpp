#pragma once
// The game controller as the blade, the fruits, the bombs and the coin bags see it: what they read
// of the game in progress and what they report to it (cuts, misses, bags, bomb blasts). The game
// controller serves as the scene's referee while it is the scene's one controller; a scene without
// one (a blade or a thrower tried on its own) gets a referee that counts nothing: never paused, never
// over, nothing falls out, and every report is dropped.
#include <string>

#include "engine/core/Math.hpp"
#include "engine/core/Serving.hpp"

namespace zest {

class Referee : public Serving<Referee> {
public:
    /// The referee that counts nothing.
    static Referee& standIn();

    virtual ~Referee() = default;

    // ---- the game in progress
    virtual bool paused() const = 0;
    virtual bool isGameOver() const = 0;
    /// The world position of the screen's top-right corner.
    virtual Vec2 screenBounds() const = 0;
    /// The height below which fruits, halves, bombs and coin bags leave play.
    virtual float fallOutLine() const = 0;
    /// The upper end of the fruit thrower's wait between throws.
    virtual float maxFruitSpawnDelay() const = 0;
    /// The score of the current game.
    virtual int score() const = 0;
    /// Whether an ordinary fruit falling uncut now costs a life (a classic game with lives left).
    virtual bool missCounts() const = 0;

    // ---- what play reports
    virtual void StartFruitSliced() = 0;
    virtual void GameModeFruitSliced(int gameModeIndex) = 0;
    virtual void EnableGameModeName(int GameModeIndex, Vec2 positionToEnableAt) = 0;
    virtual void SpecialFruitSliced(int SpecialGameModeIndex) = 0;
    virtual void UpdateFruitCutCount(int fruitCount, Vec2 scoreMessagePosition, bool toShow) = 0;
    virtual void fruitsCutInOneSlashUpdate(int noOfFruitsCut, Vec2 LastCutFruitPos) = 0;
    virtual void FruitMiss() = 0;
    virtual void Bombsliced(Vec2 bombSlicePosition) = 0;
    virtual void ShakeCamera(float magnitude, float shakeDuration) = 0;
    /// An ordinary fruit cut, a critical strike, coins from a cut bag: counted for this game.
    virtual void countFruitCut() = 0;
    virtual void countCriticalStrike() = 0;
    virtual void collectCoins(int coins) = 0;
    /// A floating message on the field (a cut bag's "+12").
    virtual void showScoreMessage(std::string text, Vec2 at, Color color) = 0;
    /// Vibrates the device, unless the player switched vibration off.
    virtual void vibrate(int milliseconds) = 0;
};

}  // namespace zest
