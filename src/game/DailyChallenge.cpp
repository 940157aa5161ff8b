#include "game/DailyChallenge.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"
#include "game/GameRecorder.hpp"
#include "game/GameModemanager.hpp"
#include "platform/Http.hpp"
#include "platform/JsonNesting.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Services.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "progress/DailyChallengeDay.hpp"
#include "game/PlayConsoleManager.hpp"
#include "progress/User.hpp"
#include "ui/LeaderboardScreen.hpp"
#include "ui/Texts.hpp"
#include "ui/UIManager.hpp"

namespace zest {

DailyChallenge* DailyChallenge::instance = nullptr;

namespace {

constexpr int64_t kMicrosPerDay = int64_t(86400) * 1000000;

int64_t nowMicros(const World& w) { return w.platform && w.platform->clock ? w.platform->clock->utcMicros() : 0; }

int64_t dayNumber(int64_t micros) { return micros / kMicrosPerDay - (micros % kMicrosPerDay < 0 ? 1 : 0); }

void setText(Text* t, std::string s) {
    if (t && t->text != s) t->text = std::move(s);
}

}  // namespace

DailyChallenge::~DailyChallenge() {
    *alive_ = false;
    if (instance == this) instance = nullptr;
}

void DailyChallenge::Awake() {
    if (!instance) instance = this;
    // A scene built afresh plays no daily game until the entry is pressed.
    if (GameRecorder* recorder = GameRecorder::of(world())) recorder->setDaily("");
    day_ = today();
    if (GhostBlade) GhostBlade->SetActive(false);
    if (GhostScorePanel) GhostScorePanel->SetActive(false);
}

void DailyChallenge::Start() { fetchDaysBest(); }

void DailyChallenge::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::string DailyChallenge::today() const { return DailyChallengeDay::of(nowMicros(world())); }

int32_t DailyChallenge::bestOfDay() const {
    GameManager* gm = GameManager::instance;
    return gm && gm->currentLocalUser ? gm->currentLocalUser->dailyBestOf(day_) : 0;
}

// [SECTION] the entry

void DailyChallenge::refreshEntry() {
    // The day is looked at as a number each frame; its texts are made only when it changes.
    const int64_t now = dayNumber(nowMicros(world()));
    if (now != dayNumber_) {
        dayNumber_ = now;
        if (!playing_) day_ = today();
        setText(EntryDate, day_);
    }
    GameManager* gm = GameManager::instance;
    const int32_t best = gm && gm->currentLocalUser ? gm->currentLocalUser->dailyBestOf(day_) : 0;
    if (best != shownBest_) {
        shownBest_ = best;
        setText(EntryBest, Texts::tr("Best") + " " + std::to_string(best));
    }
}

bool DailyChallenge::startFruitWaiting() const {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->FS) return false;
    for (GameObject* obj : gm->FS->pool())
        if (obj->activeSelf())
            if (Fruit* f = obj->GetComponent<Fruit>(); f && f->startFruitSpawned && !f->sliced()) return true;
    return false;
}

void DailyChallenge::StartDailyChallenge() {
    World& w = world();
    GameManager* gm = GameManager::instance;
    // Only from the start screen with its fruit waiting: once it is cut the mode fruits are on their way.
    if (!gm || playing_ || !startFruitWaiting()) return;
    w.log.line("Daily challenge of " + today());
    if (gm->UIM) gm->UIM->GameStartUIExit();
    if (gm->FS) gm->FS->GameModeSelected();  // the start fruit is thrown away, as after a mode choice
    playing_ = true;
    beginGame();
}

void DailyChallenge::playAgain() {
    if (GameManager* gm = GameManager::instance; gm && gm->FS) gm->FS->GameModeSelected();
    playing_ = true;
    beginGame();
}

void DailyChallenge::beginGame() {
    World& w = world();
    GameManager* gm = GameManager::instance;
    day_ = today();
    seed_ = DailyChallengeDay::seed(day_).value_or(0);
    // Everything the game draws from here on comes from the day's seed.
    w.random.setSeed(seed_);
    if (GameRecorder* recorder = GameRecorder::of(w)) recorder->setDaily(day_);
    frame_ = 0;
    overScreen_ = rankShown_ = false;
    // The frame the game starts in, counted as the game's recording counts it: this one when the
    // entry is pressed inside a frame, the last one when a tool presses it between frames.
    startFrame_ = w.time.frameInProgress ? w.time.frameCount : w.time.frameCount - 1;
    lastScore_ = 0;
    counting_ = false;
    capture_ = DailyGhost{};
    lastBlade_.reset();
    touchDown_ = false;
    throws_.clear();
    wasOut_.clear();
    capture_.day = day_;
    loadGhost();
    showGhost();
    if (gm) gm->GameModeFruitSliced(GameMode::Classic);
}

// [SECTION] the ghost

void DailyChallenge::loadGhost() {
    ghost_.reset();
    ghostDown_ = false;
    ghostShownScore_ = -1;
    // The day's best verified game when the server named one, else the player's own best of the day.
    std::optional<DailyGhost> own = ownGhost();
    if (serverGhost_ && serverGhost_->day == day_ && (!own || serverGhost_->score >= own->score)) {
        ghost_ = serverGhost_;
        return;
    }
    ghost_ = std::move(own);
}

std::optional<DailyGhost> DailyChallenge::ownGhost() {
    World& w = world();
    std::optional<std::string> text = w.platform && w.platform->store ? w.platform->store->get(kGhostKey) : std::nullopt;
    if (!text) return std::nullopt;
    std::string why;
    std::optional<DailyGhost> g = DailyGhost::fromJson(*text, why);
    if (!g) {
        w.log.line("The daily challenge's ghost could not be read (" + why + "); the game goes on without it");
        return std::nullopt;
    }
    if (g->day != day_) return std::nullopt;
    return g;
}

// [SECTION] the day's best from the game server

void DailyChallenge::fetchDaysBest() {
    World& w = world();
    if (!w.platform || !w.platform->http) return;
    std::string server = w.platform->settings.get("serverUrl");
    while (!server.empty() && server.back() == '/') server.pop_back();
    if (server.empty()) return;  // offline: the player's own best is the ghost
    double limit = std::atof(w.platform->settings.get("serverTimeoutSeconds").c_str());
    HttpRequest request;
    request.url = server + "/v1/daily";
    if (limit >= 0.1 && limit <= 120) request.timeoutSeconds = limit;
    Http* http = w.platform->http;
    std::shared_ptr<bool> alive = alive_;
    http->send(request, [this, alive, http, request](const HttpResult& r) mutable {
        if (!*alive) return;
        const std::string day = today();
        std::string why = r.ok ? (r.status == 200 ? "" : "status " + std::to_string(r.status)) : r.error;
        std::string id, name;
        if (why.empty()) {
            nlohmann::json j = jsonNestingWithin(r.body) ? nlohmann::json::parse(r.body, nullptr, false) : nlohmann::json();
            if (!j.is_object() || !j.contains("day") || !j["day"].is_string()) {
                why = "the answer is not the day's game";
            } else if (j["day"] != day) {
                why = "the server's day is " + j["day"].get<std::string>() + ", this device's " + day;
            } else if (auto best = j.find("best"); best != j.end() && best->is_object()) {
                if (auto rec = best->find("recording"); rec != best->end() && rec->is_string()) id = rec->get<std::string>();
                if (auto n = best->find("name"); n != best->end() && n->is_string()) name = n->get<std::string>();
            }
        }
        if (!why.empty()) {
            world().log.line("The daily challenge's best game could not be fetched (" + why + ")");
            return;
        }
        bool safeId = !id.empty() && id.size() <= 64;
        for (char c : id) safeId = safeId && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        if (!safeId) return;  // nobody has played the day's game yet, or its game was not kept
        std::string base = request.url.substr(0, request.url.size() - std::string_view("/v1/daily").size());
        request.url = base + "/v1/recordings/" + id;
        http->send(request, [this, alive, name](const HttpResult& rr) {
            if (!*alive) return;
            if (!rr.ok || rr.status != 200) {
                world().log.line("The daily challenge's best game could not be fetched (" +
                                 (rr.ok ? "status " + std::to_string(rr.status) : rr.error) + ")");
                return;
            }
            daysBestRecording(name, rr.body);
        });
    });
}

void DailyChallenge::daysBestRecording(const std::string& name, const std::string& recordingJson) {
    World& w = world();
    Recording rec;
    std::string why;
    std::optional<DailyGhost> g;
    if (Recording::fromJson(recordingJson, rec, why)) g = DailyGhost::fromRecording(rec, why);
    if (!g || g->day != today()) {
        w.log.line("The daily challenge's best game cannot be its ghost (" + (g ? "another day's game" : why) + ")");
        return;
    }
    g->name = name.empty() ? "?" : name;
    serverGhost_ = std::move(g);
    serverGhostRecording_ = recordingJson;
    w.log.line("The daily challenge's ghost is the day's best game, " + std::to_string(serverGhost_->score) + " by " +
               serverGhost_->name);
}

void DailyChallenge::showGhost() {
    if (GhostScorePanel) GhostScorePanel->SetActive(ghost_.has_value());
    if (GhostBlade && !ghost_) GhostBlade->SetActive(false);
}

void DailyChallenge::Update() {
    GameManager* gm = GameManager::instance;
    // The day's best game can be watched from the game-over screen of a daily game, once it is there.
    const bool offer = playing_ && overScreen_ && gm && gm->GAMEOVER && serverGhost_ && serverGhost_->day == day_ &&
                       !serverGhostRecording_.empty() && LeaderboardScreen::watcher;
    if (WatchBest && WatchBest->activeSelf() != offer) WatchBest->SetActive(offer);
    if (!playing_) {
        refreshEntry();
        return;
    }
    if (!gm) return;
    showRankOfTheDay();
    // Every frame from the game's start counts, as the recordings of the game server count them:
    // the ghost races on while either player pauses.
    counting_ = true;
    frame_ = int32_t(std::min<int64_t>(world().time.frameCount - startFrame_, DailyGhost::kMaxFrames));
    if (!ghost_) return;
    // The ghost's blade at this frame: the trail follows it (its LateUpdate records the place).
    std::optional<Vec2> p = gm->GAMEOVER ? std::nullopt : ghost_->pointAt(frame_);
    if (GhostBlade) {
        if (p) {
            GhostBlade->transform().setPosition(*p);
            if (!ghostDown_) GhostBlade->SetActive(true);  // switched on, the trail starts afresh here
        } else if (ghostDown_) {
            GhostBlade->SetActive(false);
        }
    }
    ghostDown_ = p.has_value();
    const int32_t s = ghost_->scoreAt(frame_);
    if (s != ghostShownScore_) {
        ghostShownScore_ = s;
        setText(GhostScore, std::to_string(s));
    }
}

void DailyChallenge::LateUpdate() {
    if (!playing_ || !counting_) return;
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // After every other step of the frame: the score and the blade as the frame left them.
    while (capture_.frames < frame_ && capture_.frames < DailyGhost::kMaxFrames) capture_.capture(std::nullopt);
    if (gm->TTL_FRUITS_CUT != lastScore_) {
        lastScore_ = gm->TTL_FRUITS_CUT;
        capture_.scored(lastScore_);
    }
    // The stroke as the game's recording keeps it: where finger 0 (or the mouse) is held, the
    // blade's place with the camera at rest, so the player's own ghost and the game server's agree.
    const World& w = world();
    const Input& in = w.input;
    for (int i = 0; i < in.touchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        if (t.fingerId != 0) continue;
        touchDown_ = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
        touchAt_ = t.position;
    }
    std::optional<Vec2> blade;
    if (touchDown_) blade = DailyGhost::worldOf(touchAt_, w.screen.width, w.screen.height);
    else if (in.GetMouseButton(0)) blade = DailyGhost::worldOf(in.mousePosition(), w.screen.width, w.screen.height);
    capture_.capture(blade);
    lastBlade_ = blade;
    noteThrows();
    ++frame_;  // frames of the game so far
}

void DailyChallenge::noteThrows() {
    GameManager* gm = GameManager::instance;
    if (!gm || throws_.size() >= kThrowsKept) return;
    size_t k = 0;
    auto look = [&](GameObject* obj, bool bomb) {
        const bool out = obj->activeSelf();
        if (k >= wasOut_.size()) wasOut_.push_back(out);  // what was out when the game began is no throw
        else if (out && !wasOut_[k] && throws_.size() < kThrowsKept) {
            std::string kind = "bomb";
            if (!bomb) {
                Fruit* f = obj->GetComponent<Fruit>();
                const Sprite* pic = f && f->renderer() ? f->renderer()->sprite : nullptr;
                kind = pic ? pic->name : "fruit";
            }
            Vec2 v{};
            if (auto* body = obj->GetComponent<Rigidbody2D>()) v = body->velocity;
            throws_.push_back({frame_, std::move(kind), obj->transform().position(), v});
        }
        if (k < wasOut_.size()) wasOut_[k] = out;
        ++k;
    };
    if (gm->FS)
        for (GameObject* obj : gm->FS->pool()) look(obj, false);
    if (gm->BS)
        for (GameObject* obj : gm->BS->pool()) look(obj, true);
}

// [SECTION] after the game

void DailyChallenge::gameOverScreen(UIManager& ui) {
    World& w = world();
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    const int32_t score = gm->TTL_FRUITS_CUT;
    capture_.score = score;
    overScreen_ = true;
    rankShown_ = false;  // the rows are made afresh at every showing
    User* user = gm->currentLocalUser;
    const bool best = user && user->recordDailyScore(day_, score);
    {
        World::AsideIds aside(w);  // the rows leave the ids of play as a game without them has them
        if (ghost_) {
            const int32_t gap = score - ghost_->score;
            ui.DisplayGameOverDetails("Gap to the ghost", (gap > 0 ? "+" : "") + std::to_string(gap), false);
        }
        // The day's ranks are the game server's: without one there is none, and the screen says so.
        if (!w.platform->services->boards) ui.DisplayGameOverDetails("No rank of the day offline", "", false);
    }
    if (!best) return;
    w.log.line("A new best of the day in the daily challenge: " + std::to_string(score));
    // The game becomes the ghost of the day's next games; the record keeps the best.
    if (w.platform && w.platform->store) w.platform->store->set(kGhostKey, capture_.toJson());
    if (PlayConsoleManager::instance) PlayConsoleManager::instance->SaveDataLocally();
}

void DailyChallenge::WatchDaysBest() {
    if (!serverGhost_ || serverGhostRecording_.empty() || !LeaderboardScreen::watcher) return;
    World& w = world();
    const std::string name = serverGhost_->name;
    std::weak_ptr<bool> alive = alive_;
    if (!LeaderboardScreen::watcher(w, serverGhostRecording_, name, [this, alive](const std::string& why) {
            if (alive.expired() || why.empty()) return;
            world().log.line("The day's best game could not be shown: " + why);
        }))
        return;
    w.log.line("Watching the day's best game, by " + name);
}

void DailyChallenge::showRankOfTheDay() {
    // The daily board's answer to the post comes while the game-over screen shows: the rank of the day.
    if (!overScreen_ || rankShown_ || !PlayConsoleManager::instance) return;
    const services::ScoreOutcome& outcome = PlayConsoleManager::instance->lastScoreOutcome;
    if (outcome.status != "accepted" || outcome.rank <= 0) return;
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->UIM || !gm->UIM->GameOverUI || !gm->UIM->GameOverUI->activeInHierarchy()) return;
    rankShown_ = true;
    World::AsideIds aside(world());
    gm->UIM->DisplayGameOverDetails("Rank of the day", std::to_string(outcome.rank), false);
}

void DailyChallenge::describe(FieldVisitor& out) const {
    out.field("day", day_);
    out.field("seed", int64_t(seed_));
    out.field("playing", playing_);
    out.field("best", bestOfDay());
    out.field("frame", frame_);
    // The blade as the last frame of play kept it for the ghost.
    out.field("bladeDown", lastBlade_.has_value());
    out.field("blade", lastBlade_.value_or(Vec2{}));
    out.field("ghost", ghost_.has_value());
    if (!ghost_) return;
    out.field("ghostSource", ghost_->name.empty() ? "own" : "server");
    out.field("ghostName", ghost_->name);
    out.field("ghostFinalScore", ghost_->score);
    out.field("ghostFrames", ghost_->frames);
    out.field("ghostScore", ghostShownScore_ < 0 ? 0 : ghostShownScore_);
    out.field("ghostDown", ghostDown_);
    out.field("ghostBlade", GhostBlade ? GhostBlade->transform().position() : Vec2{});
}

}  // namespace zest
