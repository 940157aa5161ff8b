#pragma once
// The game's interface, built in code: one canvas laid out at 1920 × 1080 canvas units and scaled to
// every screen from 4:3 to 21:9, the HUD inside the screen's safe area with a margin, the screens,
// the popup, and the interface controller wired to them and to the game controller's operations.
//
// Main paths (the simulator presses buttons by these):
//   Canvas/GameStartUI/StartMenuOptions/{MuteToggle,LeaderboardButton,ExitButton}
//   Canvas/SafeArea/GeneralGameModeUI/PauseButton
//   Canvas/GamePauseUI/PausePanel/PauseMenuButtons/{ResumeButton,RestartButton,HomeButton}
//   Canvas/ContinueGameUI/ContinuePanel/{ContinueButton,NoThanksButton}
//   Canvas/GameOverUI/GameOverPanel/{PlayAgainButton,HomeButton}
//   Canvas/PopUpLayer/PopUp/{CloseButton,PopUpButtons/YesButton,PopUpButtons/NoButton}
//   Canvas/GameStartUI/StartMenuOptions/SettingsButton, Canvas/GamePauseUI/PausePanel/SettingsButton
//   Canvas/SettingsUI/SettingsPanel/{CloseButton,Music/{Down,Up},Effects/{Down,Up},
//       Vibration/Switch,ReducedMotion/Switch,LargerText/Switch,Account/{RecoveryCode,Restore}}
//   Canvas/GameStartUI/RestoreButton, Canvas/RestoreUI/RestorePanel/{CloseButton,NameField,CodeField,
//       Keys/{A…Z,0…9,-,_,Shift,Space,Delete,RestoreButton}}
//   Canvas/LeaderboardUI/LeaderboardPanel/{CloseButton,ClassicTab,ArcadeTab,TodayTab,AllTimeTab,RetryButton,
//       Rows/Row k/{Rank,Name,Score,ReplayButton}}
#include <string>

namespace zest {

class AccountPanel;
class GameManager;
class LeaderboardScreen;
class SettingsManager;
class DailyChallenge;
class UIManager;
class World;

/// Builds the canvas and the interface controller (inside the scene's build scope, after the game
/// controller); sets the controller's `UIM` and `MuteToggle`.
UIManager& buildInterfaceObjects(World& world, GameManager& gameManager);

/// Builds the settings screen over the others (under the popup), the buttons that open it on the
/// start screen and the pause menu, and its controller; its objects take ids aside
/// (World::AsideIds), so the ids of the rest of the scene stay as they were without it.
SettingsManager& buildSettingsObjects(World& world, GameManager& gameManager, UIManager& ui);
/// The daily challenge: its controller, the start screen's entry, the ghost's HUD score and blade
/// (after the interface is built; ids of their own).
DailyChallenge& buildDailyObjects(World& world, GameManager& gameManager, UIManager& ui);

/// Builds the restore screen (over the settings, under the popup), the start screen's offer to
/// restore a player and their controller, with ids aside like the settings.
AccountPanel& buildAccountObjects(World& world, UIManager& ui);

/// Builds the game's own leaderboard screen (under the popup) and its controller, and the line of
/// the game-over screen that tells what became of the score post; ids aside, as the settings'.
LeaderboardScreen& buildLeaderboardObjects(World& world, UIManager& ui);

/// Over a recorded game being watched: a banner at the top (`title`, "Watching: Ann", and `hint`,
/// both in the watching player's language) that catches no pointer, and the game's controls drawn
/// clear (the recording presses them, the player does not); ids aside, so the game plays as recorded.
void buildWatchBanner(World& world, const std::string& title, const std::string& hint);

}  // namespace zest
