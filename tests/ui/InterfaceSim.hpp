#pragma once
// The game in the simulator library, read as a player reads it: the interface objects listed by the
// `state` reply with their texts, buttons pressed by their paths.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../common/SimDriver.hpp"

namespace zest::testing {

class InterfaceSim : public SimRun {
public:
    explicit InterfaceSim(SimOptions options = {}) : SimRun(withDefaults(std::move(options))) {}

    json ui() { return state()["ui"]; }
    json controller(const char* name) { return state()["controllers"][name]; }
    json press(const std::string& path, bool mustWork = true) {
        return send({{"cmd", "press"}, {"path", path}}, mustWork);
    }
    void back() { send({{"cmd", "key"}, {"key", "back"}}); }

    /// Whether the interface object at `path` is on screen (active) now.
    bool shows(const std::string& path) { return ui().contains(path); }
    /// The text at `path`, or "<hidden>" when it is not active.
    std::string text(const std::string& path) {
        json u = ui();
        return u.contains(path) ? u[path].value("text", std::string("<no text>")) : std::string("<hidden>");
    }

    /// The name of an active fruit of `role` (a mode fruit of `modeIndex` when given).
    std::string fruit(const char* role, int modeIndex = -1) {
        json objects = state()["objects"];
        for (auto& o : objects)
            if (o.value("role", "") == role && (modeIndex < 0 || o.value("gameModeIndex", -1) == modeIndex))
                return o["name"].get<std::string>();
        return {};
    }
    /// From the start screen: slice the start fruit, then the mode fruit of `mode`.
    void chooseMode(int mode) {
        seconds(1);
        std::string start = fruit("start");
        ASSERT_FALSE(start.empty());
        send({{"cmd", "slice"}, {"name", start}});
        seconds(3);
        std::string modeFruit = fruit("mode", mode);
        ASSERT_FALSE(modeFruit.empty()) << mode;
        send({{"cmd", "slice"}, {"name", modeFruit}});
    }

    /// From the end of a game to the game-over screen: 2 s, declining the continue if it is offered
    /// (the rewarded advertisement's flag starts set, so the first game's end may offer one).
    void toGameOverScreen() {
        seconds(2.1f);
        if (shows("Canvas/ContinueGameUI")) {
            press("Canvas/ContinueGameUI/ContinuePanel/NoThanksButton");
            seconds(0.6f);
        }
    }

    int logged(const std::string& line) const { return count("log", "text", line); }

private:
    /// A fixed clock, and seed 5 unless one is given.
    static SimOptions withDefaults(SimOptions options) {
        options.clock = "2024-01-01T00:00:00Z";
        if (options.seed == 1) options.seed = 5;
        return options;
    }
};

// Paths of the interface, as a player's tools name them.
namespace paths {
inline const std::string kHud = "Canvas/SafeArea/GeneralGameModeUI";
inline const std::string kScore = kHud + "/ScorePanel/FRUIT_CUT_COUNT";
inline const std::string kBestPanel = kHud + "/BestScore";
inline const std::string kBest = kBestPanel + "/bestGameScore";
inline const std::string kTimer = kHud + "/GameModeTimer";
inline const std::string kLives = kHud + "/CurrentLivesGO";
inline const std::string kPauseButton = kHud + "/PauseButton";
inline const std::string kStart = "Canvas/GameStartUI";
inline const std::string kPause = "Canvas/GamePauseUI";
inline const std::string kPauseButtons = kPause + "/PausePanel/PauseMenuButtons";
inline const std::string kContinue = "Canvas/ContinueGameUI";
inline const std::string kCountdown = kContinue + "/ContinuePanel/Countdown/continueTimerText";
inline const std::string kGameOver = "Canvas/GameOverUI";
inline const std::string kGameOverPanel = kGameOver + "/GameOverPanel";
inline const std::string kRows = kGameOverPanel + "/GameOverDetailsParent";
inline const std::string kPopUp = "Canvas/PopUpLayer";
inline const std::string kPopUpPanel = kPopUp + "/PopUp";
}  // namespace paths

}  // namespace zest::testing
