#pragma once
// The autoplayer: plays the game as a person would, through the simulator. It reads only what the
// game shows from outside (tagged objects with their described fields, the controllers' described
// fields, the interface's buttons) and acts only as a player can: strokes queued as touches on the
// same input path as a finger, button presses through the interface's press path, the back key,
// focus changes, and the simulated ad networks' outcomes. Its choices come from its own random
// generator seeded from the simulator's seed, so the same commands give the same game.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Random.hpp"

namespace zest {

class Simulator;
class World;

/// What one stretch of autoplay did.
struct AutoplayStats {
    int64_t frames = 0;
    int64_t strokes = 0;
    int64_t fruitsCut = 0;        ///< targets that were cut by the stroke aimed at them
    int64_t games = 0;            ///< games played to their game-over screen
    int64_t modes[3] = {0, 0, 0};  ///< modes chosen: classic, arcade, zen
    int64_t presses = 0;          ///< interface buttons pressed
    int64_t pauses = 0;
    int64_t focusChanges = 0;     ///< focus lost (and later regained)
    int64_t ads = 0;              ///< ads ended (watched or closed) and ad loads finished or failed
    int64_t startScreens = 0;     ///< start screens seen (the start fruit hanging)
    int64_t startObjectsMin = 0, startObjectsMax = 0;  ///< the world's objects (templates too) at those start screens
};

class Autoplayer {
public:
    /// `skill` from 0 (misses often, hits bombs) to 1 (rarely misses, nearly always avoids bombs).
    Autoplayer(Simulator& sim, double skill, uint64_t seed);

    /// Plays `frames` frames of 1/60 s.
    AutoplayStats play(int64_t frames);
    void setSkill(double skill) { skill_ = float(skill); }
    /// The mode to choose at the mode fruits (0 classic, 1 arcade, 2 zen), or -1 for any; kDailyMode
    /// starts the daily challenge from its entry on the start screen instead.
    void setMode(int mode) { mode_ = mode; }
    static constexpr int kDailyMode = 3;
    /// Whether it goes home now and then (from the game-over screen or the pause); without, it always
    /// plays again and resumes.
    void setGoesHome(bool on) { goesHome_ = on; }
    const AutoplayStats& totals() const { return totals_; }

private:
    struct Thing {
        GameObject* object = nullptr;
        std::string tag;
        std::string role;  ///< fruits only
        int modeIndex = -1;
        bool sliced = false;
        Vec2 position, velocity;
    };
    struct Button {
        GameObject* object = nullptr;
        std::string name;
    };
    struct Stroke {
        ObjectId target;
        bool modeFruit = false;
        int modeIndex = -1;
        int frame = 0, frames = 8;
        float span = 3;
        Vec2 dir{1, 0}, miss{0, 0};
        float bow = 0;
        Vec2 last;
    };
    enum class Visit { None, Shop };

    void frame();
    void look();
    bool handleInterface();
    void startPlayStroke();
    bool aim(const Thing& t, bool modeFruit);
    void continueStroke();
    bool press(const Button& b);
    const Button* button(std::initializer_list<const char*> words) const;
    /// One of the buttons matching the words, at random.
    const Button* anyButton(std::initializer_list<const char*> words);
    bool bombNear(Vec2 a, Vec2 b, float within) const;
    bool chance(float p) { return random_.value() < p; }
    int frames(int lo, int hi) { return random_.Range(lo, hi + 1); }
    World& world();

    Simulator& sim_;
    float skill_;
    int mode_ = -1;
    bool goesHome_ = true;
    Random random_;
    AutoplayStats totals_, run_;

    // What was seen at the last look.
    std::vector<Thing> things_;
    std::vector<Button> buttons_;
    bool gameOver_ = false, paused_ = false, canContinue_ = false;

    // What the player is doing.
    bool stroking_ = false;
    Stroke stroke_;
    int wait_ = 0;            ///< frames before the next look
    int focusLost_ = 0;       ///< frames until focus comes back (0: has focus)
    int pausedFor_ = 0;       ///< frames until the player resumes a pause of its own
    int adFor_ = 0;           ///< frames an ad has been on screen
    int adEndsAt_ = 0;
    int screenFor_ = 0;       ///< frames the game-over or a popup has been seen
    int64_t modeSeenAt_ = -1;  ///< frame the mode fruits were first seen hanging
    int shopPresses_ = 0;     ///< buttons still to press in the shop before leaving it
    int64_t sinceAdPoll_ = 0;
    int modeWanted_ = -1;
    bool onStartScreen_ = false;
};

}  // namespace zest
