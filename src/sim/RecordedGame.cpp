#include "sim/RecordedGame.hpp"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"
#include "platform/JsonNesting.hpp"
#include "platform/Platform.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest {

std::unique_ptr<RecordedGame> RecordedGame::create(Recording recording, bool audible, std::string& error) {
    std::unique_ptr<RecordedGame> game(new RecordedGame());
    game->recording_ = std::move(recording);
    const Recording& r = game->recording_;
    SimOptions o;
    o.width = r.width;
    o.height = r.height;
    // A fixed clock: nothing of a game's play reads the date, and a replay must not depend on it.
    o.clock = r.daily.empty() ? "2024-01-01T12:00:00Z" : r.daily + "T12:00:00Z";
    nlohmann::json store = nlohmann::json::object();
    if (!r.record.empty()) store["saveData"] = r.record;
    if (!r.settings.empty()) store["settings"] = r.settings;
    o.storeText = store.dump();
    // The services answer as they did in the launch that played it (offline when it had none).
    if (!r.services.empty()) o.servicesText = r.services;
    o.prepareWorld = [&r, audible](World& w) {
        RecordingPlayer::prepare(w, r);
        w.trace.setEnabled(false);    // nobody reads the events of a replay
        w.audio().setSilent(!audible);  // unheard, sounds keep their time and nothing is mixed
    };
    game->sim_ = Simulator::create(o, error);
    if (!game->sim_) return nullptr;
    App& app = game->sim_->app();
    app.platform().audio = nullptr;  // no sink of its own: whoever shows it mixes its sound
    // A recording of a later build of the game scene: the world takes what that build inherited.
    if (!RecordingPlayer::rebuild(app.world(), r, error)) return nullptr;
    Simulator* s = game->sim_.get();
    game->player_ = std::make_unique<RecordingPlayer>(
        app.world(), r, [&app](float dt) { app.frame(dt); },
        [s](const std::string& event) {
            std::string why;
            s->driveAd(event, why);
        },
        [s](int width, int height) { s->resizeScreen(width, height); });
    return game;
}

std::unique_ptr<WatchedGame> RecordedGame::watch(std::string_view recordingJson, std::string& error) {
    Recording r;
    if (recordingJson.size() > GameRecorder::kMaxBytes || !jsonNestingWithin(recordingJson) ||
        !Recording::fromJson(recordingJson, r, error))
        return error = "not a recording", nullptr;
    if (r.build != GameRecorder::build()) return error = "made by another version", nullptr;
    return create(std::move(r), true, error);
}

RecordedGame::~RecordedGame() {
    player_.reset();
    sim_.reset();
}

World& RecordedGame::world() { return sim_->app().world(); }

float RecordedGame::nextFrameSeconds() const {
    const size_t f = size_t(player_->frame());
    return f < recording_.frameTimes.size() ? recording_.frameTimes[f] : 0.0f;
}

void RecordedGame::idle(float realDeltaSeconds) { sim_->app().frame(realDeltaSeconds); }

}  // namespace zest
