#include "sim/Autoplayer.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Behaviour.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "sim/Simulator.hpp"
#include "sim/StateSnapshot.hpp"

namespace zest {

namespace {

/// Keeps the few described fields the player looks at.
class Glance : public SelectiveFieldVisitor {
public:
    bool gameOver = false, paused = false, canContinue = false, sliced = false;
    std::string role;
    int modeIndex = -1;
    void field(const char* name, bool v) override {
        std::string_view n(name);
        if (n == "GAMEOVER") gameOver = v;
        else if (n == "GAME_PAUSED") paused = v;
        else if (n == "canContinueGame") canContinue = v;
        else if (n == "sliced") sliced = v;
    }
    void field(const char* name, int64_t v) override {
        if (std::string_view(name) == "gameModeIndex") modeIndex = int(v);
    }
    void field(const char* name, std::string_view v) override {
        if (std::string_view(name) == "role") role = v;
    }
    using FieldVisitor::field;
};

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    Vec2 d = p - (a + ab * t);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The play field seen by the camera: half-height 5 around the origin.
constexpr float kFieldHalfHeight = 4.8f;
constexpr float kFieldHalfWidth = 8.4f;
// Mode fruits cannot be cut for a moment after their throw.
constexpr int kModeFruitWaitFrames = 80;

}  // namespace

Autoplayer::Autoplayer(Simulator& sim, double skill, uint64_t seed)
    : sim_(sim), skill_(float(std::clamp(skill, 0.0, 1.0))), random_(seed * 7919u + 17u) {}

World& Autoplayer::world() { return sim_.world(); }

AutoplayStats Autoplayer::play(int64_t frames) {
    run_ = AutoplayStats{};
    for (int64_t i = 0; i < frames; ++i) {
        frame();
        sim_.step(1);
        ++run_.frames;
    }
    totals_.frames += run_.frames;
    totals_.strokes += run_.strokes;
    totals_.fruitsCut += run_.fruitsCut;
    totals_.games += run_.games;
    for (int m = 0; m < 3; ++m) totals_.modes[m] += run_.modes[m];
    totals_.presses += run_.presses;
    totals_.pauses += run_.pauses;
    totals_.focusChanges += run_.focusChanges;
    totals_.ads += run_.ads;
    if (run_.startScreens) {
        totals_.startObjectsMin = totals_.startScreens ? std::min(totals_.startObjectsMin, run_.startObjectsMin) : run_.startObjectsMin;
        totals_.startObjectsMax = std::max(totals_.startObjectsMax, run_.startObjectsMax);
        totals_.startScreens += run_.startScreens;
    }
    return run_;
}

// One frame's worth of the player: at most one action, queued for the frame about to run.
void Autoplayer::frame() {
    if (focusLost_ > 0) {
        if (--focusLost_ == 0) world().queueFocus(true);
        return;
    }
    std::string ad = sim_.adShowing();
    if (!ad.empty()) {
        // A person watches a while, then closes it (a rewarded ad is usually watched to the end).
        if (adFor_++ == 0) adEndsAt_ = frames(30, 240);
        if (adFor_ >= adEndsAt_) {
            std::string error;
            bool watch = ad == "rewarded" && chance(0.8f);
            if (sim_.driveAd(watch ? "watched" : "closed", error)) ++run_.ads;
            adFor_ = 0;
        }
        return;
    }
    adFor_ = 0;
    // Ad networks answer their loads after a while, now and then with a failure.
    if (++sinceAdPoll_ >= 300) {
        sinceAdPoll_ = 0;
        std::string error;
        if (sim_.driveAd(chance(0.85f) ? "loaded" : "failed", error)) ++run_.ads;
    }
    if (stroking_) {
        continueStroke();
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    look();
    if (handleInterface()) return;
    startPlayStroke();
}

void Autoplayer::look() {
    things_.clear();
    buttons_.clear();
    gameOver_ = paused_ = canContinue_ = false;
    World& w = world();
    w.forEachBehaviour([&](Behaviour& b) {
        if (b.gameObject().destroyed() || std::string_view(b.typeName()) != "GameManager") return;
        Glance g;
        if (!b.inspect(g)) return;
        gameOver_ = g.gameOver;
        paused_ = g.paused;
        canContinue_ = g.canContinue;
    });
    sim::forEachActive(w.roots(), [&](GameObject& o) {
        const std::string& tag = o.tag();
        if (tag == "fruit" || tag == "bomb" || tag == "coinBag") {
            Thing t;
            t.object = &o;
            t.tag = tag;
            t.position = o.transform().position();
            if (auto* body = o.GetComponent<Rigidbody2D>()) t.velocity = body->velocity;
            Glance g;
            for (auto& c : o.components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->inspectObject(g);
            t.role = g.role;
            t.modeIndex = g.modeIndex;
            t.sliced = g.sliced;
            things_.push_back(std::move(t));
        }
        if (auto* s = o.GetComponent<Selectable>(); s && s->enabled() && s->IsInteractable()) {
            // Only what can be seen and reached: the topmost thing under the widget's middle is the
            // widget or a part of it (a panel slid off the screen or covered is out of reach).
            auto* rect = o.GetComponent<RectTransform>();
            Vec2 middle = rect ? rect->screenRect().center() : Vec2{-1, -1};
            bool onScreen = middle.x >= 0 && middle.y >= 0 && middle.x <= float(w.screen.width) &&
                            middle.y <= float(w.screen.height);
            GameObject* hit = onScreen ? w.ui().raycast(middle) : nullptr;
            while (hit && hit != &o) hit = hit->parent();
            if (hit) buttons_.push_back({&o, o.name()});
        }
    });
}

const Autoplayer::Button* Autoplayer::button(std::initializer_list<const char*> words) const {
    for (const Button& b : buttons_)
        for (const char* w : words)
            if (contains(b.name, w)) return &b;
    return nullptr;
}

const Autoplayer::Button* Autoplayer::anyButton(std::initializer_list<const char*> words) {
    std::vector<const Button*> found;
    for (const Button& b : buttons_)
        for (const char* w : words)
            if (contains(b.name, w)) {
                found.push_back(&b);
                break;
            }
    return found.empty() ? nullptr : found[size_t(random_.Range(0, int(found.size())))];
}

bool Autoplayer::press(const Button& b) {
    std::string why;
    bool ok = world().ui().press(*b.object, &why);
    if (ok) ++run_.presses;
    wait_ = frames(10, 40);
    return ok;
}

// Screens and popups: returns true when the player acted on (or is reading) one this frame.
bool Autoplayer::handleInterface() {
    // A pause of the player's own: resume after a while, sometimes leave for the start screen.
    if (paused_) {
        if (pausedFor_ > 0) {
            pausedFor_ = std::max(0, pausedFor_ - 1 - wait_);
            wait_ = 4;
            return true;
        }
        const Button* home = chance(0.15f) && goesHome_ ? button({"Home", "Menu", "Quit"}) : nullptr;
        const Button* resume = button({"Resume", "Play", "Continue"});
        if (home && home != resume && press(*home)) return true;
        if (resume && press(*resume)) return true;
        world().input.queueBackKey();  // no resume button to be seen: the back key resumes
        wait_ = frames(20, 40);
        return true;
    }
    // A continue offer: take it or turn it down.
    if (const Button* yes = button({"Continue", "Revive", "Watch"}); yes && (canContinue_ || !gameOver_)) {
        const Button* no = button({"NoThanks", "No", "Skip", "Decline", "Cancel", "Close"});
        if (screenFor_++ < 40) return true;
        screenFor_ = 0;
        press(no && chance(0.4f) ? *no : *yes);
        return true;
    }
    // A popup (a message, the leaderboard while signed out): read it, close it.
    if (shopPresses_ == 0) {
        if (const Button* close = button({"CloseButton", "OkButton", "OKButton"})) {
            if (screenFor_++ < 30) return true;
            screenFor_ = 0;
            press(*close);
            return true;
        }
    }
    // The game-over screen: read it, then play again or go home.
    const Button* again = button({"PlayAgain", "Retry", "Restart"});
    const Button* home = goesHome_ ? button({"Home"}) : nullptr;
    if (gameOver_ || again) {
        if (!again && !home) {
            wait_ = 10;  // the screen is still coming in
            return true;
        }
        if (screenFor_++ < frames(6, 20)) {
            wait_ = 5;
            return true;
        }
        screenFor_ = 0;
        const Button* choice = again && (!home || chance(0.35f)) ? again : home;
        if (press(*choice)) ++run_.games;
        return true;
    }
    screenFor_ = 0;
    // The shop: buy or use what it offers, then leave it.
    if (shopPresses_ > 0) {
        // Any entry, a tab or a page: the player looks around and buys what the coins allow.
        const Button* buy = anyButton({"Buy", "Purchase", "Unlock", "Use", "Select", "Equip", "Item", "Tab", "Page"});
        --shopPresses_;
        if (buy && shopPresses_ > 0 && press(*buy)) return true;
        shopPresses_ = 0;
        if (const Button* back = button({"Back", "Close", "Exit", "Home"}); back && !contains(back->name, "ExitButton")) {
            press(*back);
        } else {
            world().input.queueBackKey();
            wait_ = 20;
        }
        return true;
    }
    bool onStart = false;
    for (const Thing& t : things_) onStart = onStart || t.role == "start";
    if (onStart) {
        if (const Button* shop = button({"Shop", "Store"}); shop && chance(0.25f)) {
            if (press(*shop)) shopPresses_ = frames(3, 8);
            return true;
        }
        if (const Button* board = button({"Leaderboard"}); board && chance(0.2f)) {
            press(*board);
            return true;
        }
    }
    // In play, now and then: a pause, or the application loses focus for a moment.
    bool inPlay = false;
    for (const Thing& t : things_) inPlay = inPlay || t.role == "ordinary" || t.role == "special";
    if (inPlay && chance(0.004f)) {
        if (const Button* pause = button({"Pause"}); pause && press(*pause)) {
            ++run_.pauses;
            pausedFor_ = frames(60, 240);
            return true;
        }
    }
    if (chance(0.0015f)) {
        world().queueFocus(false);
        ++run_.focusChanges;
        focusLost_ = frames(20, 120);
        return true;
    }
    return false;
}

bool Autoplayer::bombNear(Vec2 a, Vec2 b, float within) const {
    for (const Thing& t : things_) {
        if (t.tag != "bomb") continue;
        // Where the bomb will be halfway through the stroke.
        Vec2 p = t.position + t.velocity * 0.07f;
        if (distanceToSegment(p, a, b) < within || distanceToSegment(t.position, a, b) < within) return true;
    }
    return false;
}

void Autoplayer::startPlayStroke() {
    // The start fruit, then the mode fruits once they can be cut.
    const Thing* modeTarget = nullptr;
    std::vector<const Thing*> modeFruits;
    bool startFruit = false;
    for (const Thing& t : things_) startFruit = startFruit || (t.role == "start" && !t.sliced);
    if (startFruit && !onStartScreen_) {
        // The scene's objects, templates included, each time the start screen is back: the same
        // number every time.
        int64_t n = int64_t(world().objectCount() + world().templateCount());
        run_.startObjectsMin = run_.startScreens ? std::min(run_.startObjectsMin, n) : n;
        run_.startObjectsMax = run_.startScreens ? std::max(run_.startObjectsMax, n) : n;
        ++run_.startScreens;
    }
    onStartScreen_ = startFruit;
    // The daily challenge starts from its entry while the start fruit waits.
    if (startFruit && mode_ == kDailyMode)
        if (const Button* daily = button({"Daily"}); daily && press(*daily)) return;
    for (const Thing& t : things_) {
        if (t.sliced) continue;
        if (t.role == "start") {
            if (aim(t, false)) return;
        }
        if (t.role == "mode") modeFruits.push_back(&t);
    }
    if (!modeFruits.empty()) {
        int64_t now = world().time.frameCount;
        if (modeSeenAt_ < 0) {
            modeSeenAt_ = now;
            modeWanted_ = mode_ >= 0 ? mode_ : random_.Range(0, 3);
        }
        if (now - modeSeenAt_ < kModeFruitWaitFrames) {
            wait_ = 5;
            return;
        }
        for (const Thing* t : modeFruits)
            if (t->modeIndex == modeWanted_) modeTarget = t;
        if (!modeTarget) modeTarget = modeFruits.front();
        if (aim(*modeTarget, true)) return;
        wait_ = 10;
        return;
    }
    modeSeenAt_ = -1;

    // In play: the fruit or coin bag closest to falling out, among those on screen.
    const Thing* best = nullptr;
    float bestScore = 1e9f;
    for (const Thing& t : things_) {
        bool wanted = (t.tag == "fruit" && (t.role == "ordinary" || t.role == "special")) || t.tag == "coinBag";
        if (!wanted || t.sliced) continue;
        if (std::fabs(t.position.x) > kFieldHalfWidth || std::fabs(t.position.y) > kFieldHalfHeight) continue;
        float score = t.position.y + (t.velocity.y < 0 ? -2.0f : 0.0f) + random_.Range(0.0f, 1.5f);
        if (t.tag == "coinBag") score -= 3;  // coin bags are worth a dash
        if (score < bestScore) bestScore = score, best = &t;
    }
    if (!best || !aim(*best, false)) wait_ = frames(2, 6);
}

// Plans a stroke through a target; false when the player decides against it (a bomb in the way).
bool Autoplayer::aim(const Thing& t, bool modeFruit) {
    Stroke s;
    s.target = t.object->id();
    s.modeFruit = modeFruit;
    s.modeIndex = t.modeIndex;
    s.frames = frames(5, 10);
    s.span = random_.Range(2.5f, 4.0f);
    s.bow = random_.Range(-0.35f, 0.35f);
    s.last = t.position;
    // A clumsy player misses more often, by a hand's width.
    if (chance((1.0f - skill_) * 0.45f + 0.03f)) {
        float side = chance(0.5f) ? 1.0f : -1.0f;
        s.miss = Vec2{0, side * random_.Range(0.9f, 1.8f)};
    }
    // A few directions to try; a skilled player turns the stroke away from bombs.
    for (int attempt = 0; attempt < 4; ++attempt) {
        float angle = random_.Range(-45.0f, 45.0f) + (chance(0.5f) ? 180.0f : 0.0f);
        s.dir = rotate(Vec2{1, 0}, angle);
        Vec2 centre = t.position + s.miss;
        Vec2 a = centre - s.dir * (s.span * 0.5f), b = centre + s.dir * (s.span * 0.5f);
        if (!bombNear(a, b, 1.0f) || !chance(0.3f + 0.7f * skill_)) {
            stroke_ = s;
            stroking_ = true;
            ++run_.strokes;
            continueStroke();
            return true;
        }
    }
    return false;
}

// One frame of the stroke: press, move along a slightly bowed line through the target's current
// place (a person follows a flying fruit), release.
void Autoplayer::continueStroke() {
    Stroke& s = stroke_;
    World& w = world();
    GameObject* o = w.find(s.target);
    bool alive = o && !o->destroyed() && o->activeInHierarchy();
    if (alive) s.last = o->transform().position();
    auto at = [&](int i) {
        float f = float(i) / float(s.frames);
        Vec2 normal{-s.dir.y, s.dir.x};
        return s.last + s.miss + s.dir * (s.span * (f - 0.5f)) + normal * (s.bow * std::sin(f * 3.14159265f));
    };
    Vec2 p = at(std::min(s.frame, s.frames));
    TouchPhase phase = s.frame == 0 ? TouchPhase::Began : s.frame <= s.frames ? TouchPhase::Moved : TouchPhase::Ended;
    w.input.queueTouch(0, phase, w.camera.WorldToScreenPoint(p));
    if (phase != TouchPhase::Ended) {
        ++s.frame;
        return;
    }
    stroking_ = false;
    // Did it cut? A cut fruit reads as sliced (or thrown, for a mode fruit); a cut coin bag is gone.
    if (alive) {
        Glance g;
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->inspectObject(g);
        bool cut = g.sliced || (s.modeFruit && g.role == "thrown");
        if (cut) ++run_.fruitsCut;
        if (s.modeFruit && g.role == "thrown" && s.modeIndex >= 0 && s.modeIndex < 3) ++run_.modes[s.modeIndex];
    } else {
        ++run_.fruitsCut;
    }
    // Reaction time before the next stroke: quicker for a skilled player.
    wait_ = frames(int(2 + 6 * (1 - skill_)), int(6 + 14 * (1 - skill_)));
}

}  // namespace zest
