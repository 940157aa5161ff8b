#pragma once
// The daily challenge: one classic game a day on a seed every player shares. The start screen's
// "Daily" entry shows the UTC day and the player's best of that day and starts the game through the
// classic mode's own set-up, on the day's seed (DailyChallengeDay), so the same day gives the same
// throws everywhere. Beside the player's blade a ghost replays the strokes of the day's best game
// as a faint trail that never cuts, with its running score in the HUD; without one from the game
// server, the player's own best of the day is the ghost. The game-over screen of a daily game shows
// the gap to the ghost.
//
// One per scene, reached through `instance`. Its objects take ids of their own (World::AsideIds),
// and it describes itself outside the controllers (the simulator's `daily`), so games of the three
// modes play and hash as they did.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "game/DailyGhost.hpp"

namespace zest {

class Text;
class TrailRenderer;
class UIManager;
class FieldVisitor;

class DailyChallenge : public Behaviour {
    ZEST_COMPONENT(DailyChallenge)
public:
    static DailyChallenge* instance;
    /// The store key of the player's own best game of the day, as a ghost.
    static constexpr const char* kGhostKey = "dailyGhost";

    // ---- scene references
    GameObject* Entry = nullptr;        ///< the start screen's "Daily" button
    Text* EntryDate = nullptr;          ///< the day, "2026-12-25"
    Text* EntryBest = nullptr;          ///< "Best 12"
    GameObject* GhostBlade = nullptr;   ///< carries the ghost's trail; off while the ghost's finger is up
    GameObject* GhostScorePanel = nullptr;  ///< in the HUD, shown while a ghost races
    Text* GhostScore = nullptr;
    GameObject* WatchBest = nullptr;  ///< on the daily game-over screen: its button watches the day's best game

    DailyChallenge() = default;
    ~DailyChallenge() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// The entry's press: while the start fruit waits, the start screen leaves and the day's classic
    /// game starts on the day's seed.
    void StartDailyChallenge();
    /// A daily game starts: the day's seed once more.
    void beginGame();
    /// A scene built for the day's game once more (the game-over screen's play again) starts it.
    void playAgain();
    /// The game-over screen of a daily game: keeps a new best of the day (record and ghost), adds the
    /// gap to the ghost to the screen's rows.
    void gameOverScreen(UIManager& ui);
    /// The game-over screen's offer: the day's best verified game (the game server's ghost) watched
    /// as a kept game of the boards is (LeaderboardScreen::watcher); the screen is there again after.
    void WatchDaysBest();

    /// A daily game is being played (from its start to the way home).
    bool playing() const { return playing_; }
    /// The UTC day now, by the platform's clock.
    std::string today() const;
    /// The day of the game in play, or today's when none is.
    const std::string& day() const { return day_; }
    uint64_t seed() const { return seed_; }
    /// Frames of the game in progress since its start (every frame, paused or not).
    int32_t frame() const { return frame_; }
    const DailyGhost* ghost() const { return ghost_ ? &*ghost_ : nullptr; }
    const DailyGhost& capture() const { return capture_; }
    /// The player's best of the day in the record.
    int32_t bestOfDay() const;

    /// A fruit or bomb thrown in the daily game: the first throws of a day are the same for everyone
    /// who plays the same strokes, whatever came before the game.
    struct Throw {
        int32_t frame;      ///< frame of play it was thrown in
        std::string kind;   ///< the fruit's picture ("fruit_plum"), or "bomb"
        Vec2 position;      ///< where it left from
        Vec2 velocity;      ///< its velocity as thrown
    };
    static constexpr size_t kThrowsKept = 100;
    /// The game's first throws (at most kThrowsKept).
    const std::vector<Throw>& throws() const { return throws_; }

    /// What the simulator shows under `daily`.
    void describe(FieldVisitor& out) const;

private:
    void refreshEntry();
    bool startFruitWaiting() const;
    void noteThrows();
    void loadGhost();
    std::optional<DailyGhost> ownGhost();
    /// With a game server: the day's best verified game, fetched once per scene, becomes the ghost.
    void fetchDaysBest();
    void daysBestRecording(const std::string& name, const std::string& recordingJson);
    void showGhost();
    void showRankOfTheDay();

    bool playing_ = false;
    bool counting_ = false;  ///< the last frame was one of play
    std::string day_;
    int64_t dayNumber_ = INT64_MIN;  ///< the day the entry shows, as days since 1970
    uint64_t seed_ = 0;
    int32_t frame_ = 0;
    int64_t startFrame_ = 0;
    int32_t lastScore_ = 0;
    std::optional<DailyGhost> ghost_;
    std::optional<DailyGhost> serverGhost_;  ///< the day's best from the game server
    std::string serverGhostRecording_;       ///< its recording, to watch
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DailyGhost capture_;
    bool ghostDown_ = false;
    bool overScreen_ = false;  ///< the game-over screen of the daily game has shown
    bool rankShown_ = false;
    int32_t ghostShownScore_ = -1;
    int32_t shownBest_ = -1;
    std::optional<Vec2> lastBlade_;
    bool touchDown_ = false;  ///< finger 0 is held (from its began to its end)
    Vec2 touchAt_{};
    std::vector<Throw> throws_;
    std::vector<char> wasOut_;  ///< per pooled fruit, then bomb: out at the last frame of play
};

}  // namespace zest
