/*
 * Supplies the fallback referee: a class private to this code that answers each question with a
 * fixed neutral value and ignores each report, reached through one shared instance.
 */
#include "play/Referee.hpp"

#include <limits>

namespace zest {

namespace {

class NoReferee final : public Referee {
public:
    bool paused() const override { return false; }
    bool isGameOver() const override { return false; }
    Vec2 screenBounds() const override { return {}; }
    // No finite height lies below minus infinity, so a test like the one in FruitSlice::Update
    // never switches a half off.
    float fallOutLine() const override { return -std::numeric_limits<float>::infinity(); }
    // Stays above the thrower's shortest delay of 0.4, so its random range remains in order.
    float maxFruitSpawnDelay() const override { return 1.0f; }
    int score() const override { return 0; }
    bool missCounts() const override { return false; }
    void StartFruitSliced() override {}
    void GameModeFruitSliced(int) override {}
    void EnableGameModeName(int, Vec2) override {}
    void SpecialFruitSliced(int) override {}
    void UpdateFruitCutCount(int, Vec2, bool) override {}
    void fruitsCutInOneSlashUpdate(int, Vec2) override {}
    void FruitMiss() override {}
    void Bombsliced(Vec2) override {}
    void ShakeCamera(float, float) override {}
    void countFruitCut() override {}
    void countCriticalStrike() override {}
    void collectCoins(int) override {}
    void showScoreMessage(std::string, Vec2, Color) override {}
    void vibrate(int) override {}
};

}  // namespace

Referee& Referee::standIn() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static NoReferee none;
    return none;
}

}  // namespace zest
