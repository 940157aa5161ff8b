#include "app/App.hpp"

#include <algorithm>

#include "ads/AdManager.hpp"
#include "ads/AdOutcomes.hpp"
#include "scene/GameScene.hpp"
#include "audio/DontDestroy.hpp"
#include "audio/SoundManager.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"
#include "game/DailyChallenge.hpp"
#include "game/GameManager.hpp"
#include "game/GameRecorder.hpp"
#include "play/Referee.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Services.hpp"
#include "game/PlayConsoleManager.hpp"
#include "scene/InterfaceObjects.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "shop/ShopHost.hpp"
#include "ui/AccountPanel.hpp"
#include "ui/LeaderboardScreen.hpp"
#include "ui/SettingsManager.hpp"
#include "ui/Texts.hpp"

namespace zest {

namespace {

/// The apps alive in this process (tools run several): a watch goes to the one whose world asks.
std::vector<App*>& liveApps() {
    static std::vector<App*> apps;
    return apps;
}

/// Frames shown of the watched recording before its game's mode choice (the rest before it is
/// played unseen), and seconds shown after its game over.
constexpr int64_t kLeadInFrames = 150;
constexpr float kAfterSeconds = 2.5f;
/// Recorded frames played unseen per displayed frame on the way to the watched game.
constexpr int kSkipFramesPerFrame = 600;
/// Recorded frames played per displayed frame at most, when displayed frames are long.
constexpr int kMostFramesPerFrame = 4;

/// The game's controllers are one per process: a watched game's world has its own, so the player's
/// are kept aside while it is shown and put back after, with the language of the texts.
struct Controllers {
    GameManager* game = nullptr;
    AdManager* ads = nullptr;
    DailyChallenge* daily = nullptr;
    PlayConsoleManager* console = nullptr;
    SettingsManager* settings = nullptr;
    AccountPanel* account = nullptr;
    LeaderboardScreen* boards = nullptr;
    SoundManager* sound = nullptr;
    DontDestroy* kept = nullptr;
    BasicBladeShopManager* blades = nullptr;
    BackgroundShopManager* backgrounds = nullptr;
    Referee* referee = nullptr;
    AdOutcomes* adOutcomes = nullptr;
    ShopHost* shopHost = nullptr;
    std::string language;

    /// The ones now in use, which are then cleared for another world's to take their place.
    static Controllers takeAway() {
        Controllers c;
        c.each([](auto& mine, auto&& inUse) {
            mine = inUse;
            inUse = nullptr;
        });
        c.language = Texts::current();
        return c;
    }
    void putBack() {
        each([](auto& mine, auto&& inUse) { inUse = mine; });
        Texts::use(language);
    }

private:
    /// Who serves a kind of service, read and set as the controllers' `instance` is.
    template <class T>
    struct Holder {
        operator T*() const { return T::holder(); }
        Holder& operator=(T* one) {
            T::reinstate(one);
            return *this;
        }
    };
    /// Each controller kept here, with the place the game reaches it through.
    template <class Visit>
    void each(Visit visit) {
        visit(game, GameManager::instance);
        visit(ads, AdManager::instance);
        visit(daily, DailyChallenge::instance);
        visit(console, PlayConsoleManager::instance);
        visit(settings, SettingsManager::instance);
        visit(account, AccountPanel::instance);
        visit(boards, LeaderboardScreen::instance);
        visit(sound, SoundManager::Instance);
        visit(kept, DontDestroy::instance);
        visit(blades, BasicBladeShopManager::instance);
        visit(backgrounds, BackgroundShopManager::instance);
        visit(referee, Holder<Referee>{});
        visit(adOutcomes, Holder<AdOutcomes>{});
        visit(shopHost, Holder<ShopHost>{});
    }
};

}  // namespace

struct App::Watch {
    std::string recordingJson;
    std::string title;
    std::function<void(const std::string&)> finished;
    std::unique_ptr<WatchedGame> game;  // made at the start of the next frame
    Controllers player;                 // the player's world's, while the watched game's are in use
    double owed = 0;                    // real time shown but not yet played
    bool over = false;                  // the recorded game over is played
    float after = 0;                    // seconds shown since
};

App::App(Platform& platform, AppOptions options)
    : platform_(platform),
      options_(std::move(options)),
      recorder_(std::make_unique<GameRecorder>()),
      world_(std::make_unique<World>(options_.seed)) {
    World& w = *world_;
    w.platform = &platform_;
    w.log.setSink(platform_.log);
    if (options_.width > 0 && options_.height > 0)
        w.screen.resize(options_.width, options_.height);
    else
        followScreenSize();
    if (options_.onWorldCreated) options_.onWorldCreated(w);

    recorder_->attach(w);
    registerGameScene(w);
    if (options_.toolScenes) options_.toolScenes(w);
    startScene_ = options_.scene;
    if (startScene_.empty()) startScene_ = w.hasScene("Game") ? "Game" : "Demo";
    w.loadSceneNow(startScene_);
    liveApps().push_back(this);
    LeaderboardScreen::watcher = [](World& asking, const std::string& recordingJson, const std::string& title,
                                    std::function<void(const std::string&)> finished) {
        for (App* app : liveApps())
            if (&app->world() == &asking) return app->watch(recordingJson, title, std::move(finished));
        return false;
    };
}

App::~App() {
    if (watch_ && watch_->game) {
        watch_->game.reset();
        watch_->player.putBack();
    }
    auto& apps = liveApps();
    apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
}

void App::followScreenSize() {
    if (!platform_.gpu) return;
    int w = platform_.gpu->width(), h = platform_.gpu->height();
    if (w > 0 && h > 0 && (w != world_->screen.width || h != world_->screen.height)) world_->screen.resize(w, h);
}

void App::frame(float realDeltaSeconds) {
    if (watch_ && !watch_->game) startWatch();
    if (watch_) {
        watchFrame(realDeltaSeconds);
        return;
    }
    platform_.http->poll();
    platform_.services->poll();
    if (options_.width <= 0 || options_.height <= 0) followScreenSize();
    world_->frame(realDeltaSeconds);
    mixAudio(*world_, realDeltaSeconds);
    if (platform_.gpu) platform_.gpu->render(*world_);
}

// [SECTION] a recorded game watched

bool App::watch(std::string recordingJson, std::string title, std::function<void(const std::string&)> finished) {
    if (!options_.watchedGame || watch_) return false;
    watch_ = std::make_unique<Watch>();
    watch_->recordingJson = std::move(recordingJson);
    watch_->title = std::move(title);
    watch_->finished = std::move(finished);
    return true;
}

WatchedGame* App::watched() { return watch_ ? watch_->game.get() : nullptr; }

const std::string& App::watchTitle() const {
    static const std::string none;
    return watch_ ? watch_->title : none;
}

World& App::shownWorld() { return watch_ && watch_->game ? watch_->game->world() : *world_; }

void App::startWatch() {
    // Between frames: the player's world is at rest, and nothing of its frame runs beside another's.
    Watch& w = *watch_;
    const std::string banner = Texts::tr("Watching") + ": " + w.title, hint = Texts::tr("Tap to return");
    w.player = Controllers::takeAway();
    std::string error;
    w.game = options_.watchedGame(w.recordingJson, error);
    if (!w.game) {
        w.player.putBack();
        endWatch(error.empty() ? "it could not be played" : error);
        return;
    }
    w.recordingJson = std::string();
    buildWatchBanner(w.game->world(), banner, hint);
}

void App::watchFrame(float realDeltaSeconds) {
    Watch& w = *watch_;
    // The viewer's input never reaches either game: a tap, a click or the back key ends the showing.
    Input& in = world_->input;
    bool leave = in.backKeyQueued() || in.mouseQueuedDown(0);
    in.forEachQueuedTouch([&](const Input::QueuedTouch& t) { leave = leave || t.phase == TouchPhase::Began; });
    in.dropQueued();
    if (leave) {
        endWatch("");
        return;
    }
    WatchedGame& game = *w.game;
    World& shown = game.world();
    // Unseen and unheard up to shortly before the watched game's mode choice, then in recorded time.
    const int64_t leadIn = game.gameFrame() - kLeadInFrames;
    shown.audio().setSilent(game.frame() < leadIn);
    for (int i = 0; i < kSkipFramesPerFrame && game.frame() < leadIn && !w.over; ++i) w.over = !game.step();
    shown.audio().setSilent(false);
    if (game.frame() >= leadIn && !w.over) {
        w.owed += realDeltaSeconds;
        for (int i = 0; i < kMostFramesPerFrame && w.owed > 0 && !w.over; ++i) {
            const float recorded = game.nextFrameSeconds();
            w.over = !game.step();
            w.owed -= recorded;
        }
        w.owed = std::max(w.owed, -0.1);
    } else if (w.over) {
        game.idle(realDeltaSeconds);  // the game-over screen comes in
        w.after += realDeltaSeconds;
        if (w.after >= kAfterSeconds) {
            endWatch("");
            return;
        }
    }
    mixAudio(shown, realDeltaSeconds);
    if (platform_.gpu) platform_.gpu->render(shown);
}

void App::endWatch(const std::string& why) {
    std::unique_ptr<Watch> w = std::move(watch_);
    if (w->game) {
        w->game.reset();  // the watched world goes, and its controllers with it
        w->player.putBack();
    }
    if (w->finished) w->finished(why);
}

// The mixer renders as the world's frame runs; the sink takes the frames of the real time that passed.
void App::mixAudio(World& world, float realDeltaSeconds) {
    AudioSink* sink = platform_.audio;
    if (!sink) return;
    int frames = sink->framesWanted(realDeltaSeconds);
    if (frames <= 0) return;
    size_t samples = size_t(frames) * 2;
    if (mixBuffer_.size() < samples) mixBuffer_.resize(samples);
    world.audio().mix(mixBuffer_.data(), frames, sink->sampleRate());
    sink->write(mixBuffer_.data(), frames);
}

}  // namespace zest
