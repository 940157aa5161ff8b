#pragma once
// A recorded game played again on a simulator of its own, made as the game server's replay makes it:
// the recorded screen size, a clock fixed at noon of the game's day, a memory store holding the
// recorded record and settings, the services the recording names, the recorded start put in before
// the first scene is built. The verifier replays through it, and a player watching a kept game sees
// the same replay in the game's own world (the world is drawn and heard by the watching front end:
// its own platform draws nothing and has no sound sink).
#include <memory>
#include <string>
#include <string_view>

#include "app/App.hpp"
#include "app/RecordingPlayer.hpp"
#include "game/GameRecorder.hpp"

namespace zest {

class Simulator;

class RecordedGame final : public WatchedGame {
public:
    /// Null, with the reason, when the simulator cannot be made. `audible`: its sounds are mixed
    /// (for a player watching), else only timed (a replay nobody hears).
    static std::unique_ptr<RecordedGame> create(Recording recording, bool audible, std::string& error);
    /// A recording's text for a player to watch: null with the reason when it is no recording (of a
    /// game to its game over) this build plays (`AppOptions::watchedGame`).
    static std::unique_ptr<WatchedGame> watch(std::string_view recordingJson, std::string& error);
    ~RecordedGame() override;

    Simulator& sim() { return *sim_; }
    RecordingPlayer& player() { return *player_; }
    const Recording& recording() const { return recording_; }

    World& world() override;
    bool step() override { return player_->step(); }
    int64_t frame() const override { return player_->frame(); }
    int64_t gameFrame() const override { return recording_.gameFrame; }
    float nextFrameSeconds() const override;
    void idle(float realDeltaSeconds) override;

private:
    RecordedGame() = default;
    Recording recording_;
    std::unique_ptr<Simulator> sim_;
    std::unique_ptr<RecordingPlayer> player_;
};

}  // namespace zest
