/*
 * Turns the choice of a mode into one mode flag, three rule flags and the controller's spawn
 * settings. The three enable methods differ only in the arguments they hand to `switchOn`.
 */
#include "game/GameModemanager.hpp"

#include "engine/core/FieldVisitor.hpp"
#include "game/GameManager.hpp"

namespace zest {

const char* GameMode::name(int mode) { return mode == Classic ? "classic" : mode == Arcade ? "arcade" : "zen"; }

// Matches exact, case-sensitive names; stopping before `Count` matters because `name` answers
// "zen" for any index outside the range.
int GameMode::named(std::string_view name) {
    for (int mode = 0; mode < Count; ++mode)
        if (name == GameMode::name(mode)) return mode;
    return -1;
}

namespace {
constexpr float kLeadIn = 1.5f;  // seconds from the choice of a mode to the first throw countdown
}

void GameModemanager::switchOn(bool& modeFlag, bool timer, bool bombs, bool specials, float maxSpawnDelay) {
    // Clearing comes first because `modeFlag` refers to one of these three members; clearing
    // afterwards would erase the choice.
    ClassicModeEnabled = ArcadeModeEnabled = ZenModeEnabled = false;
    enableTimer = false;
    modeFlag = true;
    enableTimer = timer;
    enableBombs = bombs;
    enableSpecialFruits = specials;
    GameManager* gm = GameManager::instance;
    // Without a controller the flags above stay set, but no wait, lead-in or bomb thrower changes.
    if (!gm) return;
    gm->MAX_FRUIT_SPAWN_DELAY = maxSpawnDelay;
    gm->StartFruitSpawnerDelay(kLeadIn);
    if (bombs)
        gm->ActivateBombSpawner();
    else
        gm->DeactivateBombSpawner();
}

void GameModemanager::enableClassicMode() { switchOn(ClassicModeEnabled, false, true, false, 2.0f); }
void GameModemanager::enableAracedMode() { switchOn(ArcadeModeEnabled, true, true, true, 1.2f); }
void GameModemanager::enableZenMode() { switchOn(ZenModeEnabled, true, false, false, 1.2f); }

// Leaves the controller's throwers and wait untouched; `currentModeIndex` then reports zen.
void GameModemanager::disableAllModes() {
    ClassicModeEnabled = ArcadeModeEnabled = ZenModeEnabled = false;
    enableTimer = enableBombs = enableSpecialFruits = false;
}

void GameModemanager::fields(FieldVisitor& in) {
    in.field("noOfGameModes", noOfGameModes);
    in.field("ArcadeModeEnabled", ArcadeModeEnabled);
    in.field("ZenModeEnabled", ZenModeEnabled);
    in.field("ClassicModeEnabled", ClassicModeEnabled);
    in.field("enableTimer", enableTimer);
    in.field("enableBombs", enableBombs);
    in.field("enableSpecialFruits", enableSpecialFruits);
}

}  // namespace zest
