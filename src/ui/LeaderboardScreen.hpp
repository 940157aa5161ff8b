#pragma once
// The game's own leaderboard screen, for boards a game server keeps: tabs for the classic and the
// arcade board and for today and all time, the top entries (rank, name, score) with the player's own
// entry highlighted and, when it is not among them, the players around it below a gap. Each tab's
// page is asked for when the tab is chosen; "Loading", a failure with its reason and a retry, and an
// empty board each say so. A top entry whose game the server kept can be watched: its recording is
// fetched and handed to the app (`watcher`), and the screen comes back when the watch ends.
//
// It opens over the start screen, catches every pointer under it, and closes with its close button
// or the back key. One per scene, reached through `instance`; it describes no fields of its own, so
// the recorded games' hashes do not see it (tools read it from the interface tree).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"

namespace zest {

namespace services {
struct BoardPage;
class Leaderboards;
}  // namespace services

class Button;
class Image;
class Text;
class World;

class LeaderboardScreen : public Behaviour {
    ZEST_COMPONENT(LeaderboardScreen)
public:
    static LeaderboardScreen* instance;

    /// Shows a recording (its JSON text, `title` whose game it is) to the player of `asking`, the
    /// game's controls hidden, and calls `finished` when the watch is over (also when the game could
    /// not be shown: the string says why; "" otherwise). False when it cannot start at all. Set by
    /// the app (App::watch); the daily challenge's game-over screen watches through it too.
    using Watcher = std::function<bool(World& asking, const std::string& recordingJson, const std::string& title,
                                       std::function<void(const std::string&)> finished)>;
    static Watcher watcher;

    static constexpr int kRows = 11;       ///< rows on the screen
    static constexpr int kTop = 10;        ///< entries asked for
    static constexpr int kTopWithGap = 7;  ///< top rows kept when the player's own is below them

    struct Row {
        GameObject* root = nullptr;
        Image* back = nullptr;
        Text* rank = nullptr;
        Text* name = nullptr;
        Text* score = nullptr;
        Button* watch = nullptr;
    };

    // ---- the screen, filled in by the layout
    GameObject* BoardUI = nullptr;    ///< the whole screen (dim layer and panel)
    std::vector<Button*> BoardTabs;   ///< classic, arcade
    std::vector<Button*> PeriodTabs;  ///< today, all time
    std::vector<Row> Rows;            ///< kRows of them, top to bottom
    GameObject* Gap = nullptr;        ///< the "…" between the top and the player's part
    Text* Status = nullptr;           ///< loading, failure, empty
    Text* StatusDetail = nullptr;     ///< the failure's reason
    Button* RetryButton = nullptr;
    Text* MyRank = nullptr;  ///< the player's own rank on this board, or why none

    ~LeaderboardScreen() override;
    void Awake() override;
    void OnDestroy() override;

    /// Opens the screen on the tab chosen last (classic, all time at first) and asks for its page.
    void OpenBoards();
    void CloseBoards();
    bool isOpen() const;
    /// The back key while the screen is open closes it; false when it is not open.
    bool backKey();

    /// Chooses a board (0 classic, 1 arcade) or a period (0 today, 1 all time) and asks for its page.
    void ChooseBoard(int index);
    void ChoosePeriod(int index);
    void Retry() { load(); }
    /// Watches the kept game of the entry on row `row`.
    void Watch(int row);

    /// "classic" or "arcade", "daily" or "all".
    const std::string& board() const { return board_; }
    const std::string& period() const { return period_; }
    /// What the screen shows now: "loading", "failed", "empty", "shown", "watching".
    const std::string& shown() const { return shown_; }

    /// The rows a page fills, in order: top entries, then (when the player's own is below them) a gap
    /// and the part around it. `gapAfter` is the number of top rows before the gap, -1 for none.
    struct Line {
        int64_t rank = 0;
        std::string name;
        int64_t score = 0;
        std::string recording;
        bool mine = false;
    };
    static std::vector<Line> lines(const services::BoardPage& page, int& gapAfter);

private:
    services::Leaderboards* boards() const;
    void load();
    void showPage(const services::BoardPage& page);
    void showStatus(const std::string& what, const std::string& text, const std::string& detail = "");
    void markTabs();

    std::string board_ = "classic";
    std::string period_ = "all";
    std::string shown_;
    std::vector<Line> lines_;
    std::vector<int> rowLine_;  // the line each row shows, -1 for none
    uint64_t request_ = 0;      // answers to an earlier request (another tab) are dropped
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zest
