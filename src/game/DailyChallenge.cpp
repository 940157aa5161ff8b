#include "game/DailyChallenge.hpp"

#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/Platform.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "progress/DailyChallengeDay.hpp"
#include "progress/PlayConsoleManager.hpp"
#include "progress/User.hpp"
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
    if (instance == this) instance = nullptr;
}

void DailyChallenge::Awake() {
    if (!instance) instance = this;
    day_ = today();
    if (GhostBlade) GhostBlade->SetActive(false);
    if (GhostScorePanel) GhostScorePanel->SetActive(false);
}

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
    const int32_t best = gm && gm->currentLocalUser ? gm->currentLocalUser->dailyBestOf(DailyChallengeDay::of(now * kMicrosPerDay)) : 0;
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

void DailyChallenge::beginGame() {
    World& w = world();
    GameManager* gm = GameManager::instance;
    day_ = today();
    seed_ = DailyChallengeDay::seed(day_).value_or(0);
    // Everything the game draws from here on comes from the day's seed.
    w.random.setSeed(seed_);
    frame_ = 0;
    lastScore_ = 0;
    counting_ = false;
    capture_ = DailyGhost{};
    lastBlade_.reset();
    throws_.clear();
    wasOut_.clear();
    capture_.day = day_;
    loadGhost();
    showGhost();
    if (gm) gm->GameModeFruitSliced(GameMode::Classic);
}

// [SECTION] the ghost

void DailyChallenge::loadGhost() {
    World& w = world();
    ghost_.reset();
    ghostDown_ = false;
    ghostShownScore_ = -1;
    std::optional<std::string> text = w.platform && w.platform->store ? w.platform->store->get(kGhostKey) : std::nullopt;
    if (!text) return;
    std::string why;
    std::optional<DailyGhost> g = DailyGhost::fromJson(*text, why);
    if (!g) {
        w.log.line("The daily challenge's ghost could not be read (" + why + "); the game goes on without it");
        return;
    }
    if (g->day == day_) ghost_ = std::move(g);
}

void DailyChallenge::showGhost() {
    if (GhostScorePanel) GhostScorePanel->SetActive(ghost_.has_value());
    if (GhostBlade && !ghost_) GhostBlade->SetActive(false);
}

void DailyChallenge::Update() {
    if (!playing_) {
        refreshEntry();
        return;
    }
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // Frames of play: the game runs (not paused, not over) and its time moves.
    counting_ = !gm->GAMEOVER && !gm->GAME_PAUSED && world().time.deltaTime > 0;
    if (!counting_ || !ghost_) return;
    // The ghost's blade at this frame: the trail follows it (its LateUpdate records the place).
    std::optional<Vec2> p = ghost_->pointAt(frame_);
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
    if (gm->TTL_FRUITS_CUT != lastScore_) {
        lastScore_ = gm->TTL_FRUITS_CUT;
        capture_.scored(lastScore_);
    }
    std::optional<Vec2> blade;
    if (gm->BM && gm->BM->pressing && gm->BM->interactive()) blade = gm->BM->transform().position();
    capture_.capture(blade);
    lastBlade_ = blade;
    noteThrows();
    ++frame_;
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
    User* user = gm->currentLocalUser;
    const bool best = user && user->recordDailyScore(day_, score);
    if (ghost_) {
        const int32_t gap = score - ghost_->score;
        ui.DisplayGameOverDetails("Gap to the ghost", (gap > 0 ? "+" : "") + std::to_string(gap), false);
    }
    if (!best) return;
    w.log.line("A new best of the day in the daily challenge: " + std::to_string(score));
    // The game becomes the ghost of the day's next games; the record keeps the best.
    if (w.platform && w.platform->store) w.platform->store->set(kGhostKey, capture_.toJson());
    if (PlayConsoleManager::instance) PlayConsoleManager::instance->SaveDataLocally();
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
