/*
 * Runs a state machine whose states play animation clips on the object and its descendants.
 * LateUpdate advances the current state's time, follows the transitions that are due, then applies
 * the clip of the state it ended in. Entering a state looks up each track's target once and keeps
 * the ids, which apply uses every frame. Triggers wait in a list until a transition uses them,
 * they are reset, or the animator is enabled again.
 */
#include "engine/render/Animator.hpp"

#include <algorithm>

#include "engine/core/World.hpp"

namespace zest {

namespace {
constexpr int kMaxTransitionsPerFrame = 8;  // a cycle of instant states cannot hang the frame
}

Animator::State& Animator::State::onTrigger(std::string trigger, std::string to) {
    // With hasExitTime false, takeTransition ignores the 1 and reacts to the trigger at any time.
    transitions.push_back({std::move(to), std::move(trigger), 1, false});
    return *this;
}

Animator::State& Animator::State::then(std::string to, float exitTime) {
    transitions.push_back({std::move(to), {}, exitTime, true});
    return *this;
}

Animator::State& Animator::addState(std::string name, std::shared_ptr<const AnimationClip> clip, float stateSpeed) {
    // Copies share their template's states until one of them adds a state.
    if (states_.use_count() > 1) states_ = std::make_shared<std::deque<State>>(*states_);
    State& s = states_->emplace_back();
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = stateSpeed;
    return s;
}

void Animator::setDefaultState(std::string_view name) {
    int i = indexOf(name);
    // An unknown name leaves the default unchanged, so the state has to be added first.
    if (i >= 0) default_ = i;
}

int Animator::indexOf(std::string_view name) const {
    for (size_t i = 0; i < states_->size(); ++i)
        if ((*states_)[i].name == name) return int(i);
    return -1;
}

const Animator::State* Animator::state(std::string_view name) const {
    int i = indexOf(name);
    return i < 0 ? nullptr : &(*states_)[i];
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_ >= 0 ? (*states_)[current_].name : none;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    float len = (*states_)[current_].length();
    // The time is not wrapped: a looping state of length 2 at time 5 reports 2.5. Zero length
    // counts as finished, so exit times up to 1 are met at once.
    return len > 0 ? time_ / len : 1.0f;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!isActiveAndEnabled()) return;
    int i = indexOf(stateName);
    if (i < 0) {
        world().log.error("Animator on " + gameObject().name() + ": no state named " + std::string(stateName));
        return;
    }
    enter(i, normalizedTime * (*states_)[i].length());
    // Makes the next LateUpdate skip its time advance, so the requested start time is shown first.
    justEntered_ = true;
}

void Animator::SetTrigger(std::string_view name) {
    if (!isActiveAndEnabled() || isTriggerSet(name)) return;
    triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::isTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::OnEnable() {
    current_ = -1;
    time_ = 0;
    triggers_.clear();
}

void Animator::enter(int index, float time) {
    current_ = index;
    time_ = time;
    const State& s = (*states_)[index];
    targetCount_ = 0;
    moreTargets_.clear();
    if (s.clip) {
        for (const AnimationClip::Track& track : s.clip->tracks()) {
            GameObject* target = gameObject().find(track.path());
            if (!target && !reportedMissing_) {
                reportedMissing_ = true;
                world().log.error("Animator on " + gameObject().name() + ": state " + s.name + " animates " +
                                  track.path() + ", which is not there");
            }
            // A missing target still stores an empty id, because apply matches ids to tracks by
            // position.
            const ObjectId id = target ? target->id() : ObjectId{};
            if (targetCount_ < fewTargets_.size()) fewTargets_[targetCount_] = id;
            else moreTargets_.push_back(id);
            ++targetCount_;
        }
    }
    // Called last, so the callback sees the new state, time and targets already in place.
    if (onStateEnter) onStateEnter(*this, s);
}

bool Animator::takeTransition() {
    const State& s = (*states_)[current_];
    const float nt = normalizedTime();
    // The first transition that is due wins, in the order they were added; one naming an unknown
    // state is logged and passed over, its trigger still set.
    for (const Transition& tr : s.transitions) {
        if (!tr.trigger.empty()) {
            if (!isTriggerSet(tr.trigger) || (tr.hasExitTime && nt < tr.exitTime)) continue;
        } else if (nt < tr.exitTime) {
            continue;
        }
        int to = indexOf(tr.to);
        if (to < 0) {
            world().log.error("Animator on " + gameObject().name() + ": no state named " + tr.to);
            continue;
        }
        float carry = 0;  // the part of this frame beyond the exit time, in the next state's time
        // With length 1, exit time 1, speed 2 and time_ 1.1, the carry is 0.1 / 2 = 0.05; a next
        // state of speed 0.5 then starts at 0.025.
        if (tr.trigger.empty() && s.speed > 0) carry = (time_ - tr.exitTime * s.length()) / s.speed;
        // Cleared before enter, so a trigger that onStateEnter sets again is kept.
        if (!tr.trigger.empty()) ResetTrigger(tr.trigger);
        enter(to, std::max(carry, 0.0f) * (*states_)[to].speed);
        return true;
    }
    return false;
}

void Animator::LateUpdate() {
    if (states_->empty()) return;
    if (current_ < 0) {
        enter(std::clamp(default_, 0, int(states_->size()) - 1), 0);
    } else if (!justEntered_) {
        float dt = useUnscaledTime ? world().time.unscaledDeltaTime : world().time.deltaTime;
        time_ += dt * speed * (*states_)[current_].speed;
    }
    justEntered_ = false;
    // The active check is repeated on each hop because onStateEnter may switch the animator off.
    for (int hop = 0; hop < kMaxTransitionsPerFrame && isActiveAndEnabled(); ++hop)
        if (!takeTransition()) break;
    // Applied once after the hops, so states merely passed through write no values.
    apply();
}

void Animator::apply() {
    if (current_ < 0) return;
    const State& s = (*states_)[current_];
    if (!s.clip) return;
    const float t = s.clip->clipTime(time_);
    float values[AnimationClip::kMaxValues];
    size_t i = 0;
    for (const AnimationClip::Track& track : s.clip->tracks()) {
        // Tracks added to the clip after the state was entered have no stored id and are skipped
        // until the next entry.
        GameObject* target = i >= targetCount_                ? nullptr
                             : i < fewTargets_.size() ? world().find(fewTargets_[i])
                                                      : world().find(moreTargets_[i - fewTargets_.size()]);
        ++i;
        if (!target || !track.setter() || track.keys().empty()) continue;
        track.sample(t, values);
        track.setter()(*target, values, track.count());
    }
}

}  // namespace zest
