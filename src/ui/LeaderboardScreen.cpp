/*
 * Shows one board for one period and lets the player watch a listed game. Opening the screen or
 * choosing a tab leads to load, which asks the server; the answer goes to showPage, which has
 * lines pick the entries and puts them on the fixed rows. Loading, failed, empty and filled
 * screens all start from showStatus, which wipes the rows first. Answers arrive later, so request_
 * numbers the questions and only the newest counts, while alive_ tells a callback whether the
 * screen still exists.
 */
#include "ui/LeaderboardScreen.hpp"

#include <algorithm>

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Leaderboards.hpp"
#include "platform/services/Services.hpp"
#include "play/BladeManager.hpp"
#include "ui/Texts.hpp"

namespace zest {

LeaderboardScreen* LeaderboardScreen::instance = nullptr;
// Shared by all instances. While it is empty, the rows show no watch button and Watch returns at
// once.
LeaderboardScreen::Watcher LeaderboardScreen::watcher;

namespace {

constexpr Color kRowPlain{1, 1, 1, 0.16f};
constexpr Color kRowMine{1, 0.84f, 0.3f, 0.95f};
constexpr Color kTextPlain{0.36f, 0.2f, 0.09f, 1};
constexpr Color kTextMine{0.2f, 0.08f, 0.02f, 1};

void setText(Text* t, std::string s) {
    if (t) t->text = std::move(s);
}

void setActive(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

LeaderboardScreen::~LeaderboardScreen() { *alive_ = false; }

void LeaderboardScreen::Awake() { instance = this; }

void LeaderboardScreen::OnDestroy() {
    *alive_ = false;
    if (instance == this) instance = nullptr;
}

services::Leaderboards* LeaderboardScreen::boards() const {
    return world().platform->services->boards;
}

bool LeaderboardScreen::isOpen() const { return BoardUI && BoardUI->activeInHierarchy(); }

void LeaderboardScreen::OpenBoards() {
    if (!BoardUI) return;
    // A swipe in progress ends: the screen takes every pointer.
    GameManager::instance->BM->pressing = false;
    BoardUI->SetActive(true);
    load();
}

void LeaderboardScreen::CloseBoards() {
    ++request_;  // an answer still on its way changes nothing
    setActive(BoardUI, false);
}

bool LeaderboardScreen::backKey() {
    if (!isOpen()) return false;
    CloseBoards();
    return true;
}

void LeaderboardScreen::ChooseBoard(int index) {
    // An index other than 1 means classic; in ChoosePeriod one other than 0 means all.
    board_ = index == 1 ? "arcade" : "classic";
    load();
}

void LeaderboardScreen::ChoosePeriod(int index) {
    period_ = index == 0 ? "daily" : "all";
    load();
}

// Each test is false just for the chosen tab. On arcade, tab 1 gives true != true and is switched
// off, while tab 0 gives false != true and stays on.
void LeaderboardScreen::markTabs() {
    // The chosen tab is the one that cannot be pressed (drawn in its own face by the layout's tint).
    for (size_t i = 0; i < BoardTabs.size(); ++i)
        if (BoardTabs[i]) BoardTabs[i]->interactable = (i == 1) != (board_ == "arcade");
    for (size_t i = 0; i < PeriodTabs.size(); ++i)
        if (PeriodTabs[i]) PeriodTabs[i]->interactable = (i == 0) != (period_ == "daily");
}

// Resets the screen to a bare message. rowLine_ becomes -1 throughout, so no row can be watched
// until showPage fills it again. The text is translated, the detail is shown as it came, and only
// "failed" brings the retry button.
void LeaderboardScreen::showStatus(const std::string& what, const std::string& text, const std::string& detail) {
    shown_ = what;
    rowLine_.assign(Rows.size(), -1);
    for (Row& r : Rows) setActive(r.root, false);
    setActive(Gap, false);
    setText(MyRank, "");
    if (Status) {
        Status->gameObject().SetActive(!text.empty());
        Status->text = Texts::tr(text);
    }
    if (StatusDetail) {
        StatusDetail->gameObject().SetActive(!detail.empty());
        StatusDetail->text = detail;
    }
    if (RetryButton) RetryButton->gameObject().SetActive(what == "failed");
}

void LeaderboardScreen::load() {
    markTabs();
    services::Leaderboards* b = boards();
    if (!b) {
        showStatus("failed", "The leaderboard could not be loaded", "no game server");
        return;
    }
    // Set before the fetch, so that even an answer given at once would not be covered by Loading.
    showStatus("loading", "Loading");
    uint64_t asked = ++request_;
    std::weak_ptr<bool> alive = alive_;
    b->fetch(board_, period_, kTop, [this, alive, asked](const services::BoardPage& page, const std::string& error) {
        // The pointer is tested first because request_ is read through this. If the player
        // switches tabs while request 4 runs, load makes request 5, and the answer to 4 no longer
        // matches and is dropped.
        if (alive.expired() || asked != request_) return;
        if (!error.empty()) {
            world().log.line("The leaderboard could not be loaded: " + error);
            showStatus("failed", "The leaderboard could not be loaded", error);
            return;
        }
        showPage(page);
    });
}

// Picks what to list. When the player is absent, found in the top part or ranked within it, that
// is the top alone. Otherwise a top of at most kTopWithGap entries is followed by the player's
// neighbours, and gapAfter gets the index of the first line after left-out ranks, or stays -1.
std::vector<LeaderboardScreen::Line> LeaderboardScreen::lines(const services::BoardPage& page, int& gapAfter) {
    gapAfter = -1;
    auto line = [&page](const services::BoardEntry& e) {
        bool mine = page.me && e.rank == page.me->rank && e.name == page.me->name;
        return Line{e.rank, e.name, e.score, e.recording, mine};
    };
    std::vector<Line> out;
    int top = std::min(int(page.entries.size()), kTop);
    bool meInTop = false;
    for (int i = 0; i < top; ++i) meInTop = meInTop || line(page.entries[size_t(i)]).mine;
    if (!page.me || meInTop || page.me->rank <= int64_t(top)) {
        for (int i = 0; i < top; ++i) out.push_back(line(page.entries[size_t(i)]));
        return out;
    }
    // The player's part: one above, the player, one below (the player's own entry when the server
    // left it out of the part around it).
    std::vector<services::BoardEntry> part = page.around;
    if (std::none_of(part.begin(), part.end(),
                     [&](const auto& e) { return e.rank == page.me->rank && e.name == page.me->name; }))
        part.push_back(*page.me);
    std::stable_sort(part.begin(), part.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
    size_t at = 0;
    while (at < part.size() && !(part[at].rank == page.me->rank && part[at].name == page.me->name)) ++at;
    // With the player at index 3 of 6 this takes 2, 3 and 4; at index 0 it takes 0 and 1.
    size_t from = at > 0 ? at - 1 : at, to = std::min(part.size(), at + 2);
    int64_t lastTop = 0;
    int keep = std::min(top, kTopWithGap);
    for (int i = 0; i < keep; ++i) {
        out.push_back(line(page.entries[size_t(i)]));
        lastTop = page.entries[size_t(i)].rank;
    }
    // Nothing of the part repeats a top row; the gap shows only where ranks are left out.
    while (from < to && part[from].rank <= lastTop) ++from;
    // If the last top row kept has rank 5, a part from rank 6 follows on without a gap, while one
    // from rank 9 sets gapAfter.
    if (from < to && part[from].rank > lastTop + 1) gapAfter = int(out.size());
    for (size_t i = from; i < to; ++i) out.push_back(line(part[i]));
    return out;
}

void LeaderboardScreen::showPage(const services::BoardPage& page) {
    int gapAfter = -1;
    lines_ = lines(page, gapAfter);
    if (lines_.empty()) {
        showStatus("empty", "No scores yet");
        setText(MyRank, Texts::tr("Play a game to be the first"));
        return;
    }
    showStatus("shown", "");
    // The gap takes the place of a row: the rows after it show the lines after it.
    rowLine_.assign(Rows.size(), -1);
    size_t row = 0;
    for (size_t i = 0; i < lines_.size() && row < Rows.size(); ++i, ++row) {
        if (int(i) == gapAfter && Gap) {
            Gap->SetActive(true);
            Gap->transform().localPosition = Rows[row].root->transform().localPosition;
            if (++row >= Rows.size()) break;
        }
        const Line& l = lines_[i];
        Row& r = Rows[row];
        rowLine_[row] = int(i);
        setActive(r.root, true);
        setText(r.rank, std::to_string(l.rank));
        setText(r.name, l.name);
        setText(r.score, std::to_string(l.score));
        if (r.back) r.back->color = l.mine ? kRowMine : kRowPlain;
        for (Text* t : {r.rank, r.name, r.score})
            if (t) t->color = l.mine ? kTextMine : kTextPlain;
        if (r.watch) r.watch->gameObject().SetActive(!l.recording.empty() && bool(watcher));
    }
    if (page.me)
        setText(MyRank, Texts::tr("Your rank") + ": " + std::to_string(page.me->rank));
    else
        setText(MyRank, Texts::tr("Play a game to get on this board"));
}

void LeaderboardScreen::Watch(int row) {
    if (row < 0 || size_t(row) >= rowLine_.size() || rowLine_[size_t(row)] < 0 || !watcher) return;
    // Read before showStatus, which clears rowLine_ but leaves lines_ as it is.
    size_t index = size_t(rowLine_[size_t(row)]);
    if (lines_[index].recording.empty()) return;
    services::Leaderboards* b = boards();
    if (!b) return;
    // Copied for the callbacks, which may run after lines_ has been replaced.
    std::string name = lines_[index].name;
    showStatus("loading", "Loading the game");
    uint64_t asked = ++request_;
    std::weak_ptr<bool> alive = alive_;
    b->fetchRecording(lines_[index].recording,
                      [this, alive, asked, name](const std::string& json, const std::string& error) {
                          if (alive.expired() || asked != request_) return;
                          if (!error.empty()) {
                              world().log.line("The game of " + name + " could not be loaded: " + error);
                              showStatus("failed", "The game could not be loaded", error);
                              return;
                          }
                          std::weak_ptr<bool> still = alive_;
                          // The watcher is handed a function to report back with: an empty reason
                          // opens the board again and reloads it, any other opens the panel with
                          // the error. The screen may be gone by then, hence the second weak
                          // pointer.
                          bool started = watcher(world(), json, name, [this, still](const std::string& why) {
                              if (still.expired()) return;
                              if (why.empty()) {
                                  OpenBoards();
                                  return;
                              }
                              world().log.line("The game could not be shown: " + why);
                              setActive(BoardUI, true);
                              showStatus("failed", "The game could not be shown", why);
                          });
                          if (!started) {
                              showStatus("failed", "The game could not be shown", "");
                              return;
                          }
                          shown_ = "watching";
                          // Hidden only once the watcher has started, so a failed start leaves its
                          // message on screen.
                          setActive(BoardUI, false);
                          world().log.line("Watching the game of " + name);
                      });
}

}  // namespace zest
