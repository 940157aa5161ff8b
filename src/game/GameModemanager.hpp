#pragma once
// Which game mode is on and the rule flags that come with it. The mode index (`GameMode`) is the
// index of the mode fruits, the mode titles and the HUD set-up.
#include <string_view>

#include "engine/core/Behaviour.hpp"

namespace zest {

/// The mode indexes, as the game's operations and fields carry them (plain ints).
namespace GameMode {
enum : int { Classic = 0, Arcade = 1, Zen = 2, Count = 3 };
/// The mode's name in recordings, on boards and in tools: "classic", "arcade" or "zen" (any other
/// index is zen, the last).
const char* name(int mode);
/// The mode of that name, or -1 for none.
int named(std::string_view name);
}  // namespace GameMode

class GameModemanager : public Behaviour {
    ZEST_COMPONENT(GameModemanager)
public:
    int noOfGameModes = GameMode::Count;  ///< mode fruits thrown; one per mode and per mode title
    bool ArcadeModeEnabled = false;
    bool ZenModeEnabled = false;
    bool ClassicModeEnabled = false;
    bool enableTimer = false;
    bool enableBombs = false;
    bool enableSpecialFruits = false;

    /// Each switches its mode on (and the others off) and sets the mode's start values in the game
    /// controller: the wait between throws, the bomb thrower and the 1.5 s lead-in.
    void enableClassicMode();
    void enableAracedMode();
    void enableZenMode();
    /// All six flags off.
    void disableAllModes();

    /// The index of the mode that is on: classic, else arcade, else zen (also when none is).
    int currentModeIndex() const {
        return ClassicModeEnabled ? GameMode::Classic : ArcadeModeEnabled ? GameMode::Arcade : GameMode::Zen;
    }

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    void switchOn(bool& modeFlag, bool timer, bool bombs, bool specials, float maxSpawnDelay);
};

}  // namespace zest
