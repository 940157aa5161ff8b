#include "verify/Verify.hpp"

#include <ctime>
#include <memory>

#include "game/GameManager.hpp"
#include "game/GameRecorder.hpp"
#include "platform/JsonNesting.hpp"
#include "sim/RecordedGame.hpp"
#include "sim/Simulator.hpp"
#include "app/App.hpp"
#include "app/RecordingPlayer.hpp"

namespace zest::verify {

namespace {

double cpuNowMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool boardTakes(std::string_view board, const Recording& r, std::string& reason) {
    if (board == "classic") {
        if (r.mode != "classic") return reason = "another mode", false;
    } else if (board == "arcade") {
        if (r.mode != "arcade" && r.mode != "zen") return reason = "another mode", false;
    } else if (board == "daily") {
        if (r.daily.empty()) return reason = "not a daily challenge", false;
    } else {
        return reason = "an unknown board", false;
    }
    return true;
}

Verdict replay(const Recording& r, int64_t claimedScore) {
    Verdict v;
    std::string error;
    std::unique_ptr<RecordedGame> game = RecordedGame::create(r, false, error);
    if (!game) {
        v.reason = "the replay could not start: " + error;
        return v;
    }
    RecordingPlayer& player = game->player();
    App& app = game->sim().app();
    GameRecorder& replayed = app.recorder();
    replayed.setWriting(false);
    // The reports of the games before the recorded one (earlier games of the same visit) are passed;
    // a continued game reports at each of its game overs, and the recorded one is the last.
    auto reportOfGame = [&]() -> const GameRecorder::Report* {
        for (const GameRecorder::Report& rep : replayed.reports())
            if (rep.gameFrame > r.gameFrame || (rep.gameFrame == r.gameFrame && rep.frame >= r.endFrame)) return &rep;
        return nullptr;
    };
    while (!reportOfGame() && player.step()) {
    }
    const GameRecorder::Report* rep = reportOfGame();
    if (!rep)  // the recording ran out first: the game's last game over in the replay, if any
        for (const GameRecorder::Report& each : replayed.reports())
            if (each.gameFrame >= r.gameFrame) rep = &each;
    if (!rep) {
        v.reason = "the replay did not reach a game over";
        return v;
    }
    v.mode = rep->mode;
    v.score = rep->scores.empty() ? 0 : rep->scores.back().second;
    if (rep->gameFrame != r.gameFrame || rep->frame != r.endFrame) v.reason = "the replay did not reach the same game over";
    else if (rep->mode != r.mode) v.reason = "another mode";
    else if (v.score != claimedScore) v.reason = "the replay ended with another score";
    else if (rep->scores != r.scores) v.reason = "the score timeline differs from the replay";
    else v.accepted = true;
    return v;
}

}  // namespace

const char* build() { return GameRecorder::build(); }

Verdict verify(std::string_view recordingJson, std::string_view board, int64_t claimedScore) {
    const double start = cpuNowMs();
    Verdict v;
    Recording r;
    std::string error;
    if (recordingJson.size() > GameRecorder::kMaxBytes) {
        v.reason = "the recording is longer than 256 KiB";
    } else if (!jsonNestingWithin(recordingJson) || !Recording::fromJson(recordingJson, r, error)) {
        v.reason = "not a recording";
    } else if (r.build != GameRecorder::build()) {
        v.reason = "made by another version";
    } else if (GameManager::instance) {
        // The game's controllers are one per process: a replay beside a running game is not the game.
        v.reason = "the verifier runs beside another game";
    } else if (boardTakes(board, r, v.reason)) {
        v = replay(r, claimedScore);
    }
    v.cpuMs = cpuNowMs() - start;
    return v;
}

}  // namespace zest::verify
