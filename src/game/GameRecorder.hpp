#pragma once
// The recording of the game in progress, made for the leaderboards: a replay of it on the server
// must reach the same game over with the same score.
//
// The recorder watches the world (a FrameObserver) and starts afresh at every build of the game
// scene: the random generator's state, the clock and the screen at that build, the player record and
// settings read from the store then, and for a build after the launch's first what the launch made
// before it that play depends on (which ids new objects take, the ad manager's flags, the sound
// muted); after that every frame's real time and every input the frame was given (touches, mouse,
// back and navigation keys, focus changes, buttons a tool pressed, ad outcomes a tool drove).
// Watching changes nothing in play. The game tells it when a game starts (the mode choice) and when
// a game's score is reported (the game over); at that report the recording of everything from the
// scene's build to that game over is written as a compact JSON text of at most kMaxBytes, which goes
// with the score. Once a scene's play no longer fits, it is no longer recorded until the next build
// (its later reports come without a recording).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/FrameObserver.hpp"
#include "engine/core/IdState.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Math.hpp"

namespace zest {

/// One input, given before the frame it belongs to.
struct RecordedInput {
    enum Kind : char {
        Touch = 't',      ///< a: finger, b: phase, at: pixel
        MouseButton = 'm',  ///< a: button, b: 1 down, 0 up
        MouseMove = 'p',  ///< at: pixel
        Back = 'b',
        Nav = 'n',        ///< a: NavKey
        Focus = 'f',      ///< a: 1 has focus, 0 lost
        Press = 'u',      ///< a, b: the button's object id (index, generation); text: its path
        Ad = 'a',         ///< text: the ad event ("loaded", "failed", "shown", "watched", "closed")
        Screen = 's',     ///< a, b: the screen's new width and height in pixels (a window resized)
    };
    int64_t frame = 0;  ///< index of the frame (from the scene's build) it was given before
    Kind kind = Touch;
    int64_t a = 0, b = 0;
    Vec2 at{};
    std::string text;
    bool operator==(const RecordedInput&) const = default;
};

/// A game's recording as data; `toJson` and `fromJson` are its one text form.
struct Recording {
    static constexpr int kFormat = 1;
    std::string build;
    std::string mode;   ///< "classic", "arcade" or "zen"
    std::string daily;  ///< "YYYY-MM-DD" for a daily-challenge game, else empty
    uint64_t random[2] = {0, 0};  ///< the generator's state when the scene was built
    int width = 0, height = 0;    ///< the screen in pixels
    /// The world's clock when the scene was built: game, real and fixed time, the fixed steps'
    /// remainder, the time scale, the fixed step, the frame count.
    double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
    float timeScale = 1, fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
    std::string record;    ///< the player record ("saveData") as it was stored then ("" for none)
    std::string settings;  ///< the player's settings ("settings") as stored then ("" for none)
    /// How the launch's services answered, as a simulated-services scenario (docs/services.md) a
    /// replay answers the same way with: "" the offline services, "{}" a game server's (every call
    /// answered), or the scenario the simulator was given.
    std::string services;
    /// A build of the game scene after the launch's first: it inherits what the launch made before it.
    bool rebuilt = false;
    bool builtInFrame = false;  ///< (rebuilt) the build ran at the end of a frame (a return home)
    IdState ids;                ///< (rebuilt) which ids new objects took
    std::vector<int64_t> ads;   ///< (rebuilt) the ad manager's flags (`AdManager::carried`)
    bool soundPaused = false;   ///< (rebuilt) the sound was muted
    /// (rebuilt) the way into the build (`World::sceneEntry`): "" the start screen, a mode's name or
    /// "daily" straight into that game (the game-over screen's play again).
    std::string entry;
    Input::Held held;  ///< (rebuilt) fingers and buttons held, and the mouse's place, at the build
    std::vector<float> frameTimes;  ///< the real time of each frame, in seconds, as the world got it
    std::vector<RecordedInput> inputs;  ///< in the order given, frames never decreasing
    int64_t gameFrame = -1;  ///< the frame in which the mode of the reported game was chosen
    int64_t endFrame = -1;   ///< the frame in which its score was reported
    /// The score after each change, from the mode choice on: [frame, score].
    std::vector<std::pair<int64_t, int64_t>> scores;
    /// The reported score (the last of `scores`, or 0).
    int64_t score() const { return scores.empty() ? 0 : scores.back().second; }

    /// The compact text: frame times in microseconds, run-length coded; inputs with the frame as the
    /// difference from the previous input's.
    std::string toJson() const;
    /// Reads a text made by `toJson`; false with the reason for anything else (nothing is trusted:
    /// sizes, ranges and order are checked).
    static bool fromJson(std::string_view text, Recording& out, std::string& error);
};

class World;

class GameRecorder : public FrameObserver {
public:
    /// The longest recording's text; the frames of one build of the scene are bounded with it.
    static constexpr size_t kMaxBytes = 256 * 1024;
    /// The game build that makes and replays recordings: a recording of another build is not
    /// replayed. Its second part names the rules of play; it changes whenever play does (when the
    /// stored replay hashes are refreshed).
    static const char* build();
    static const char* modeName(int modeIndex);

    /// Watches `w` from now on (the world's observer).
    void attach(World& w);
    /// The recorder watching `w`, or null.
    static GameRecorder* of(World& w);

    // ---- told by the game
    /// A new game (not a continued one) begins in the mode `modeIndex`.
    void gameStarted(World& w, int modeIndex);
    /// The running game's score is reported at its game over: its recording is written.
    void scoreReported(World& w, int64_t score);
    /// A game over undone by a continue: the game goes on, and its next game over reports it again
    /// with its whole score timeline (the recording then runs to that one).
    void gameContinued();
    /// A tool drove a simulated ad ("loaded", "failed", "shown", "watched", "closed").
    void adDriven(std::string_view event);
    /// A tool changed play directly (a moment of the screenshot tools): a replay cannot do the same,
    /// so the scene's games are no player's (`tooled`: they go to no board) until the scene is built
    /// again. Their recordings are still written (a tool may show one), without what the tool did.
    void changedByTool() { tooled_ = true; }
    bool tooled() const { return tooled_; }
    /// A daily-challenge game on this day ("YYYY-MM-DD"); empty for an ordinary one.
    void setDaily(std::string day) { daily_ = std::move(day); }
    bool daily() const { return !daily_.empty(); }
    /// The launch's services as a replay must answer them (see `Recording::services`); set by the
    /// front end that chose them.
    void setServices(std::string scenario);

    /// Whether a report writes the recording's text (a replay being verified only needs its reports).
    void setWriting(bool on) { writing_ = on; }
    /// The recording written at the last report ("" when none was, or the scene's play was too long).
    const std::string& lastRecording() const { return last_; }
    /// Reports seen: the frame of the report and the game's start frame (counted from the build of
    /// the scene it was played in), its mode, its score timeline.
    struct Report {
        int64_t frame = -1, gameFrame = -1;
        std::string mode;
        std::vector<std::pair<int64_t, int64_t>> scores;
    };
    const std::vector<Report>& reports() const { return reports_; }
    /// Frames watched since the recording began (the scene's build).
    int64_t frames() const { return int64_t(rec_.frameTimes.size()); }
    /// The size of the recording's text so far (never below it: frame times and scores are counted at
    /// their longest).
    size_t size() const { return bytes_; }
    /// The scene's play no longer fits a recording.
    bool full() const { return full_; }

    void beforeFrame(World& w, float realDelta) override;
    void afterFrame(World& w) override;
    void sceneBuilding(World& w, std::string_view name) override;
    void pressed(World& w, const GameObject& button) override;

private:
    void add(RecordedInput in);

    Recording rec_;
    bool started_ = false;    ///< a scene was built
    bool recording_ = false;  ///< it was the game scene: its play is being recorded
    bool full_ = false;
    bool tooled_ = false;
    bool inGame_ = false;
    bool writing_ = true;
    size_t bytes_ = 0;  ///< the text's size so far (a little above it: frame times and scores at most)
    std::string daily_;
    int lastScore_ = 0;
    std::vector<std::pair<int64_t, int64_t>> scores_;
    std::vector<Report> reports_;
    int width_ = 0, height_ = 0;  ///< the screen size last recorded
    std::string last_;
};

}  // namespace zest
