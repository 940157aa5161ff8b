#pragma once
// A small state machine of clips. Each state has a clip (or none), a speed and transitions, taken in
// the order they were added: on a trigger (the trigger is consumed) or at an exit time (a normalised
// time of the state; 1 = when its clip ends, the time beyond carried into the next state).
//
// Timing: the animator advances and applies its current state in LateUpdate, on game time (or real
// time with `useUnscaledTime`), after Update, routines and tweens, so a state played or a trigger set
// during Update takes effect in the same frame. A state entered by Play shows its first pose in that
// frame; time runs from the next frame on.
//
// Triggers stay set until a transition of the current state consumes them, so a trigger set in a
// state without a matching transition waits for one. An inactive animator ignores Play and
// SetTrigger, and switching it on goes back to the default state (the first added) with no triggers
// set: an object shown again starts from its resting pose. Setters only write, so nothing is
// undone by itself: when other states move things, give the default state a clip that holds the
// resting pose.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/AnimationClip.hpp"
#include "engine/core/Behaviour.hpp"

namespace zest {

class Animator : public Behaviour {
    ZEST_COMPONENT(Animator)
public:
    struct Transition {
        std::string to;
        std::string trigger;  ///< empty: an exit-time transition
        float exitTime = 1;   ///< normalised time of the state; for a trigger, only if `hasExitTime`
        bool hasExitTime = false;
    };

    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;  ///< may be null: an empty state of length 0
        float speed = 1;
        std::vector<Transition> transitions;

        /// When `trigger` is set, go to `to`.
        State& onTrigger(std::string trigger, std::string to);
        /// At normalised time `exitTime` (1: when the clip ends), go to `to`.
        State& then(std::string to, float exitTime = 1);
        float length() const { return clip ? clip->length() : 0; }
    };

    float speed = 1;
    bool useUnscaledTime = false;
    /// Called whenever a state is entered (by Play, a transition or the default state).
    std::function<void(Animator&, const State&)> onStateEnter;

    /// Adds a state; the first one added is the default. The reference stays valid; set the state up
    /// before the animator is copied (copies share the states they were copied with).
    State& addState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr, float speed = 1);
    void setDefaultState(std::string_view name);
    const State* state(std::string_view name) const;

    /// Enters the state at a normalised time (0: its start). Unknown names are reported and ignored.
    void Play(std::string_view stateName, float normalizedTime = 0);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    /// Empty until a state has been entered.
    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const { return current_ >= 0 && (*states_)[current_].name == name; }
    /// Seconds into the current state, speed applied.
    float stateTime() const { return time_; }
    /// Time over the clip's length, not wrapped (a looping state's whole part counts the loops); 1
    /// for a state without length.
    float normalizedTime() const;

    void OnEnable() override;
    void LateUpdate() override;

private:
    int indexOf(std::string_view name) const;
    void enter(int index, float time);
    void apply();
    bool takeTransition();

    // Shared with the copies made of this animator until one adds a state (copies allocate nothing).
    std::shared_ptr<std::deque<State>> states_ = std::make_shared<std::deque<State>>();
    int default_ = 0;
    int current_ = -1;
    float time_ = 0;
    bool justEntered_ = false;
    bool reportedMissing_ = false;
    std::vector<std::string> triggers_;
    // The object of each track of the current clip: the first few here, the rest in moreTargets_.
    std::array<ObjectId, 8> fewTargets_{};
    std::vector<ObjectId> moreTargets_;
    size_t targetCount_ = 0;
};

}  // namespace zest
