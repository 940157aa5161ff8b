/*
 * Forwards the calls on a handle to the tween's slot in the pool. The slot is looked up afresh
 * through system_->get, which gives null for a stale id, so a call on an empty handle or an ended
 * tween changes nothing, and elapsed and duration read 0. No slot pointer is kept, because a slot
 * may pass to another tween.
 */
#include "engine/core/Tween.hpp"

#include "engine/core/TweenSystem.hpp"

namespace zest {

bool TweenRef::isActive() const { return system_ && system_->isActive(id_); }

void TweenRef::kill(bool complete) const {
    if (system_) system_->kill(id_, complete);
}

float TweenRef::elapsed() const {
    const auto* s = system_ ? system_->get(id_) : nullptr;
    return s ? s->elapsed : 0;
}

float TweenRef::duration() const {
    const auto* s = system_ ? system_->get(id_) : nullptr;
    return s ? system_->cycleLength(*s) : 0;
}

void TweenRef::setEase(Ease e) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->ease = e;
}

void TweenRef::setDelay(float seconds) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->delay = seconds > 0 ? seconds : 0;
}

// Any negative count becomes -1, or 1 inside a sequence, whose length was fixed when the tween was
// added; 0 becomes 1.
void TweenRef::setLoops(int count, LoopType type) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) {
        s->loops = count < 0 ? (s->parent ? 1 : -1) : (count == 0 ? 1 : count);
        s->loopType = type;
    }
}

void TweenRef::setRealTime(bool on) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->realTime = on;
}

void TweenRef::setTarget(ObjectId target) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) {
        s->target = target;
        s->hasTarget = bool(target);
    }
}

void TweenRef::setOnStart(std::function<void()> fn) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->onStart = std::move(fn);
}

void TweenRef::setOnComplete(std::function<void()> fn) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->onComplete = std::move(fn);
}

void TweenRef::setOnStepComplete(std::function<void()> fn) const {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->onStepComplete = std::move(fn);
}

// Writes the start value to the object at once, so it stands there during a delay; fromSet stops
// capture from replacing it later.
Tween& Tween::from(Vec2 v) {
    if (auto* s = system_ ? system_->get(id_) : nullptr) {
        s->fromV = v;
        s->fromF = v.x;
        s->fromSet = true;
        system_->applyTransform(*s, 0);
    }
    return *this;
}

// Only the axes the tween drives take the value: on a moveX tween (axes 1) fromV.y stays as it
// was.
Tween& Tween::from(float v) {
    if (auto* s = system_ ? system_->get(id_) : nullptr) {
        if (s->axes == 3 || s->axes == 1) s->fromV.x = v;
        if (s->axes == 3 || s->axes == 2) s->fromV.y = v;
        s->fromF = v;
        s->fromSet = true;
        system_->applyTransform(*s, 0);
    }
    return *this;
}

Tween& Tween::shortestRotation() {
    if (auto* s = system_ ? system_->get(id_) : nullptr) s->shortest = true;
    return *this;
}

}  // namespace zest
