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
namespace zest {

class GameManager;
class UIManager;
class World;

/// Builds the canvas and the interface controller (inside the scene's build scope, after the game
/// controller); sets the controller's `UIM` and `MuteToggle`.
UIManager& buildInterfaceObjects(World& world, GameManager& gameManager);

}  // namespace zest
