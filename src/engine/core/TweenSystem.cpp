/*
 * Plays tweens from a pool of slots on a clock that update advances. update walks active_, skips
 * tweens owned by a sequence and passes a new time to seek, which handles delay, loops and yoyo
 * and then calls render, or moveSequence for a sequence. moveSequence in turn seeks the children,
 * so nested sequences work by recursion. User callbacks run in the middle of this and may kill the
 * tween being played, so the code compares the slot's generation after them and stops with false
 * or State::Dead on a mismatch. Ended tweens leave their ids in active_ until the next update
 * sweeps them out.
 */
#include "engine/core/TweenSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/World.hpp"

namespace zest {

namespace {

// Exact at both ends (a + (b - a)·1 need not be b in floating point).
float mix(float a, float b, float e) { return a * (1 - e) + b * e; }
Vec2 mix(Vec2 a, Vec2 b, float e) { return {mix(a.x, b.x, e), mix(a.y, b.y, e)}; }
Color mix(Color a, Color b, float e) { return {mix(a.r, b.r, e), mix(a.g, b.g, e), mix(a.b, b.b, e), mix(a.a, b.a, e)}; }

}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world) {
    active_.reserve(64);
    slots_.reserve(64);
}

// [SECTION] pool

TweenSystem::Slot* TweenSystem::get(TweenId id) {
    if (!id || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation ? &s : nullptr;
}

const TweenSystem::Slot* TweenSystem::get(TweenId id) const { return const_cast<TweenSystem*>(this)->get(id); }

// Resets the slot's playing state but not its items or functions: those were emptied by release. A
// negative duration becomes 0, and cursor -1 means a sequence has not yet reached even time 0.
TweenId TweenSystem::create(Kind kind, float duration, ObjectId target, Ease ease) {
    const uint32_t index = slots_.acquire();
    Slot& s = slots_[index];
    s.live = true;
    s.kind = kind;
    s.axes = 3;
    s.hasTarget = bool(target);
    s.target = target;
    s.realTime = s.started = s.fromSet = s.shortest = s.completeFired = false;
    s.ease = ease;
    s.loopType = LoopType::Restart;
    s.loops = 1;
    s.stepsDone = s.loopIndex = 0;
    s.parent = {};
    s.delay = 0;
    s.duration = duration > 0 ? duration : 0;
    s.elapsed = 0;
    s.fromV = s.toV = {};
    s.fromF = s.toF = 0;
    s.seqLength = s.lastAppendAt = 0;
    s.cursor = -1;
    TweenId id{index, s.generation};
    active_.push_back(id);
    return id;
}

// Frees the slot and, for a sequence, its children with it, calling no callbacks. The functions
// are dropped here because create does not clear them, and a reused slot would otherwise run those
// of its former tween.
void TweenSystem::release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    s.live = false;
    for (size_t i = 0; i < s.items.size(); ++i)
        if (TweenId c = s.items[i].child; get(c)) release(c.index);
    s.items.clear();  // keeps its capacity for the next sequence
    s.apply = nullptr;
    s.onStart = nullptr;
    s.onComplete = nullptr;
    s.onStepComplete = nullptr;
    slots_.release(index);  // its generation moves on: handles to it read as gone
}

// Climbs the parent links to the outermost sequence, or returns the id itself for a free-running
// tween. A dead id gives an empty one.
TweenId TweenSystem::rootOf(TweenId id) const {
    const Slot* s = get(id);
    while (s && s->parent) {
        id = s->parent;
        s = get(id);
    }
    return s ? id : TweenId{};
}

// A sequence counts as animating the target when something at any depth inside it does.
bool TweenSystem::animates(const Slot& s, ObjectId target) const {
    if (s.hasTarget && s.target == target) return true;
    for (const Item& it : s.items)
        if (const Slot* c = get(it.child); c && animates(*c, target)) return true;
    return false;
}

float TweenSystem::cycleLength(const Slot& s) const { return s.kind == Kind::Sequence ? s.seqLength : s.duration; }

// Whole time an item takes in a sequence: delay 0.5, duration 1 and 3 loops give 3.5. An endless
// tween counts as one loop.
float TweenSystem::itemLength(const Slot& s) const { return s.delay + cycleLength(s) * float(std::max(s.loops, 1)); }

bool TweenSystem::isActive(TweenId id) const { return get(id) != nullptr; }

// Counts a sequence as one, whatever it holds; dead ids still waiting in active_ are skipped.
size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (TweenId id : active_)
        if (const Slot* s = get(id); s && !s->parent) ++n;
    return n;
}

// [SECTION] creation

Tween TweenSystem::transformTween(Kind kind, GameObject& obj, Vec2 to, float toF, uint8_t axes, float duration) {
    // Only the end value is stored here. The start is read by capture when the delay is over, so a
    // tween set up early starts from wherever the object is by then. In axes, bit 1 is x and bit 2
    // is y.
    TweenId id = create(kind, duration, obj.id(), defaultEase);
    Slot& s = slots_[id.index];
    s.toV = to;
    s.toF = toF;
    s.axes = axes;
    return Tween(this, id);
}

Tween TweenSystem::move(GameObject& o, Vec2 to, float d) { return transformTween(Kind::Position, o, to, 0, 3, d); }
Tween TweenSystem::moveX(GameObject& o, float x, float d) { return transformTween(Kind::Position, o, {x, 0}, 0, 1, d); }
Tween TweenSystem::moveY(GameObject& o, float y, float d) { return transformTween(Kind::Position, o, {0, y}, 0, 2, d); }
Tween TweenSystem::localMove(GameObject& o, Vec2 to, float d) {
    return transformTween(Kind::LocalPosition, o, to, 0, 3, d);
}
Tween TweenSystem::localMoveX(GameObject& o, float x, float d) {
    return transformTween(Kind::LocalPosition, o, {x, 0}, 0, 1, d);
}
Tween TweenSystem::localMoveY(GameObject& o, float y, float d) {
    return transformTween(Kind::LocalPosition, o, {0, y}, 0, 2, d);
}
Tween TweenSystem::scale(GameObject& o, Vec2 to, float d) { return transformTween(Kind::Scale, o, to, 0, 3, d); }
Tween TweenSystem::scale(GameObject& o, float u, float d) { return transformTween(Kind::Scale, o, {u, u}, 0, 3, d); }
Tween TweenSystem::rotate(GameObject& o, float deg, float d) { return transformTween(Kind::Rotation, o, {}, deg, 3, d); }
Tween TweenSystem::localRotate(GameObject& o, float deg, float d) {
    return transformTween(Kind::LocalRotation, o, {}, deg, 3, d);
}

Tween TweenSystem::to(ObjectId target, float duration, std::function<void(float)> apply) {
    TweenId id = create(Kind::Custom, duration, target, defaultEase);
    slots_[id.index].apply = std::move(apply);
    return Tween(this, id);
}

Tween TweenSystem::value(float from, float to, float duration, std::function<void(float)> setter, ObjectId target) {
    return this->to(target, duration, [from, to, set = std::move(setter)](float e) { set(mix(from, to, e)); });
}

// The start value lives inside the function object and is read at its first call, which comes
// after onStart. A change made in onStart therefore counts here, while for transform tweens
// capture has already run by then.
Tween TweenSystem::value(ObjectId target, std::function<float()> getter, float to, float duration,
                         std::function<void(float)> setter) {
    return this->to(target, duration,
                    [get = std::move(getter), set = std::move(setter), to, from = 0.0f, have = false](float e) mutable {
                        if (!have) from = get(), have = true;  // first call: the tween has just started
                        set(mix(from, to, e));
                    });
}

Tween TweenSystem::vec2(ObjectId target, std::function<Vec2()> getter, Vec2 to, float duration,
                        std::function<void(Vec2)> setter) {
    return this->to(target, duration,
                    [get = std::move(getter), set = std::move(setter), to, from = Vec2{}, have = false](float e) mutable {
                        if (!have) from = get(), have = true;
                        set(mix(from, to, e));
                    });
}

Tween TweenSystem::color(ObjectId target, std::function<Color()> getter, Color to, float duration,
                         std::function<void(Color)> setter) {
    return this->to(target, duration,
                    [get = std::move(getter), set = std::move(setter), to, from = Color{}, have = false](float e) mutable {
                        if (!have) from = get(), have = true;
                        set(mix(from, to, e));
                    });
}

// A tween of zero length with no apply function: seek reports it finished as soon as the delay has
// passed, and onComplete does the work. If the target is destroyed first, update releases the
// tween and fn is not called.
Tween TweenSystem::delayedCall(float delay, std::function<void()> fn, ObjectId target) {
    TweenId id = create(Kind::Custom, 0, target, Ease::Linear);
    Slot& s = slots_[id.index];
    s.delay = delay > 0 ? delay : 0;
    s.onComplete = std::move(fn);
    return Tween(this, id);
}

Sequence TweenSystem::sequence() { return Sequence(this, create(Kind::Sequence, 0, {}, Ease::Linear)); }

// Places a tween or a callback at a fixed time, negative times becoming 0. The sequence then owns
// the tween through its parent link: update no longer drives it, and release frees it together
// with the sequence.
bool TweenSystem::addItem(TweenId seqId, float at, const TweenRef* tween, std::function<void()> callback, bool isAppend) {
    Slot* seq = get(seqId);
    if (!seq || seq->kind != Kind::Sequence) return false;
    if (seq->started) {
        world_.log.error("Tweens: a sequence that has started takes no more items");
        return false;
    }
    Item item;
    item.at = at > 0 ? at : 0;
    if (tween) {
        Slot* c = tween->system() == this ? get(tween->id()) : nullptr;
        if (!c || c->parent || tween->id() == seqId || c->started) {
            world_.log.error("Tweens: only a live tween that has not started and is in no sequence can be added");
            return false;
        }
        if (c->loops < 0) c->loops = 1;
        c->parent = seqId;
        item.child = tween->id();
        // The length is taken once, so a delay or loop count changed on the child afterwards does
        // not move the items behind it.
        item.length = itemLength(*c);
    } else {
        item.callback = std::move(callback);
    }
    if (isAppend) seq->lastAppendAt = item.at;
    seq->seqLength = std::max(seq->seqLength, item.at + item.length);
    // upper_bound puts an item behind those with the same time, so items stay sorted and equal
    // times play in the order they were added. moveSequence relies on that order.
    auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), item.at,
                                [](float t, const Item& i) { return t < i.at; });
    seq->items.insert(pos, std::move(item));
    return true;
}

// [SECTION] playing

bool TweenSystem::call(uint32_t index, std::function<void()> Slot::*member) {
    // Runs one of the slot's callbacks; false means the callback ended this tween and the slot
    // must not be touched again.
    Slot& s = slots_[index];
    if (!(s.*member)) return true;
    const uint32_t gen = s.generation;
    // The function is moved out first, since a callback that kills its own tween would otherwise
    // destroy itself while running. It also cannot be entered again through a nested kill(true),
    // as the member is empty meanwhile.
    std::function<void()> fn = std::move(s.*member);
    s.*member = nullptr;
    fn();
    Slot& after = slots_[index];
    if (!after.live || after.generation != gen) return false;
    // Put back for the next loop, unless the callback has set a new one.
    if (!(after.*member)) after.*member = std::move(fn);
    return true;
}

// Runs once per tween, from its first seek past the delay, so later loops reuse the same start
// value.
void TweenSystem::capture(Slot& s) {
    GameObject* o = s.hasTarget ? world_.find(s.target) : nullptr;
    if (!o || s.kind == Kind::Custom || s.kind == Kind::Sequence) return;
    const Transform& t = o->transform();
    if (!s.fromSet) {
        switch (s.kind) {
            case Kind::Position: s.fromV = t.position(); break;
            case Kind::LocalPosition: s.fromV = t.localPosition; break;
            case Kind::Scale: s.fromV = t.localScale; break;
            case Kind::Rotation: s.fromF = t.rotation(); break;
            case Kind::LocalRotation: s.fromF = t.localRotation; break;
            default: break;
        }
    }
    // Replaces the end by the nearest equal angle: from 350 to 10 the difference -340 becomes 20,
    // so the end is 370 and the turn is 20 degrees forward.
    if (s.shortest && (s.kind == Kind::Rotation || s.kind == Kind::LocalRotation))
        s.toF = s.fromF + std::remainder(s.toF - s.fromF, 360.0f);
}

// Does nothing when the target is gone. Tweens inside a sequence depend on this, because update
// checks the target of free-running tweens only.
void TweenSystem::applyTransform(Slot& s, float e) {
    GameObject* o = s.hasTarget ? world_.find(s.target) : nullptr;
    if (!o) return;
    Transform& t = o->transform();
    // An axis outside the mask keeps its current value, so a moveX and a moveY can run on one
    // object together.
    auto masked = [&](Vec2 current) {
        Vec2 v = mix(s.fromV, s.toV, e);
        if (!(s.axes & 1)) v.x = current.x;
        if (!(s.axes & 2)) v.y = current.y;
        return v;
    };
    switch (s.kind) {
        case Kind::Position: t.setPosition(masked(t.position())); break;
        case Kind::LocalPosition: t.localPosition = masked(t.localPosition); break;
        case Kind::Scale: t.localScale = masked(t.localScale); break;
        case Kind::Rotation: t.setRotation(mix(s.fromF, s.toF, e)); break;
        case Kind::LocalRotation: t.localRotation = mix(s.fromF, s.toF, e); break;
        default: break;
    }
}

bool TweenSystem::render(uint32_t index, float position) {
    Slot& s = slots_[index];
    const float e = evaluateEase(s.ease, position);
    if (s.kind != Kind::Custom) {
        applyTransform(s, e);
        return true;
    }
    if (!s.apply || (s.hasTarget && !world_.find(s.target))) return true;
    const uint32_t gen = s.generation;
    // Moved out while it runs, for the same reason as in call. Moving rather than copying also
    // keeps the start value that a getter tween has stored in its function.
    std::function<void(float)> fn = std::move(s.apply);
    s.apply = nullptr;
    fn(e);
    Slot& after = slots_[index];
    if (!after.live || after.generation != gen) return false;
    if (!after.apply) after.apply = std::move(fn);
    return true;
}

// Puts the tween at an absolute time, delay included, forwards or backwards. With delay 0.25 and a
// cycle of 0.5, time 1.375 gives t 1.125, loop 2 and frac 0.25. It does not call onComplete or
// release: on Finished that is left to the caller, since a sequence's child must stay alive to be
// played again.
TweenSystem::State TweenSystem::seek(uint32_t index, float time) {
    Slot* s = &slots_[index];
    const uint32_t gen = s->generation;
    auto alive = [&] { return slots_[index].live && slots_[index].generation == gen; };
    const float previous = s->elapsed;
    s->elapsed = time;
    if (time < s->delay) {
        if (s->started && previous >= s->delay) {  // played back into its delay: show the start
            if (s->kind == Kind::Sequence ? !moveSequence(index, -1, false) : !render(index, 0)) return State::Dead;
            // The loops will be passed again when the clock moves forward, so they must count from
            // zero.
            s->loopIndex = s->stepsDone = 0;
        }
        return State::Running;
    }
    if (!s->started) {
        s->started = true;
        capture(*s);
        if (!call(index, &Slot::onStart)) return State::Dead;
    }
    const float cycle = cycleLength(*s);
    const float t = time - s->delay;
    int loop = 0;
    float frac = 1;
    bool finished = false;
    // Without a length there is nothing to divide by: the tween goes to its end at once, even if
    // it was set to loop for ever.
    if (cycle <= 0) {
        finished = true;
    } else {
        loop = int(std::floor(t / cycle));
        if (s->loops >= 0 && loop >= s->loops) {
            loop = std::max(s->loops - 1, 0);
            finished = true;
        } else {
            frac = std::clamp((t - float(loop) * cycle) / cycle, 0.0f, 1.0f);
        }
    }
    const bool yoyo = s->loopType == LoopType::Yoyo;
    // Odd loops of a yoyo run backwards, so one with 2 loops finishes on loop 1 at position 0,
    // back at its start.
    const float position = yoyo && (loop & 1) ? 1 - frac : frac;
    if (s->kind == Kind::Sequence) {
        // A long step may pass several loops. With length 1 and restart, going from 0.9 to 2.3
        // plays to 1 and rewinds, twice, and then plays to 0.3, so callbacks in the passed loops
        // still fire. The rewind to -1 is silent and lets callbacks at time 0 fire again.
        while (s->loopIndex < loop) {  // finish the loops passed, restarting each
            const bool backward = yoyo && (s->loopIndex & 1);
            if (!moveSequence(index, backward ? 0 : s->seqLength, true)) return State::Dead;
            if (!yoyo && !moveSequence(index, -1, false)) return State::Dead;
            ++s->loopIndex;
        }
        s->loopIndex = loop;
        // The clamp keeps an overshooting curve from driving the cursor outside the sequence.
        const float seqTime = std::clamp(evaluateEase(s->ease, position), 0.0f, 1.0f) * s->seqLength;
        if (!moveSequence(index, seqTime, true)) return State::Dead;
    } else if (!render(index, position)) {
        return State::Dead;
    }
    const int done = finished ? (s->loops >= 0 ? s->loops : loop + 1) : loop;
    if (done > s->stepsDone) {
        int calls = done - s->stepsDone;
        // Stored before the calls, so that a seek nested in a callback does not report the same
        // loops again.
        s->stepsDone = done;
        while (calls-- > 0)
            if (!call(index, &Slot::onStepComplete)) return State::Dead;
    } else {
        // The count falls when a parent plays this tween backwards, so that its loops are reported
        // again on the next pass.
        s->stepsDone = done;
    }
    return alive() ? (finished ? State::Finished : State::Running) : State::Dead;
}

// Moves the cursor and brings the items to match. Going back visits them last first, so when
// several drive one object the earliest writes last and its start value is what shows. The slot
// pointer is used again after callbacks, so slots must keep their address while the pool grows.
bool TweenSystem::moveSequence(uint32_t index, float to, bool fireCallbacks) {
    Slot* s = &slots_[index];
    const uint32_t gen = s->generation;
    auto alive = [&] { return slots_[index].live && slots_[index].generation == gen; };
    const float from = s->cursor;
    if (to == from) return true;
    const bool forward = to > from;
    const size_t n = s->items.size();  // items never change while a sequence plays
    for (size_t k = 0; k < n; ++k) {
        Item& it = s->items[forward ? k : n - 1 - k];
        if (it.child) {
            Slot* c = get(it.child);
            if (!c) continue;
            // The child's clock stops at its length: for an item at 4 with length 0.5, moving to 5
            // gives 0.5, its end.
            const float ct = std::clamp(to - it.at, 0.0f, it.length);
            // An item captures its start only when reached. Since earlier items are moved first,
            // it starts from the values they left, even when one step crosses both.
            if (!c->started && to < it.at) continue;  // not reached yet
            // A finished child is not written again, so it does not overwrite a later item that
            // drives the same object.
            if (c->started && c->elapsed == ct) continue;
            const uint32_t childIndex = it.child.index;
            const State st = seek(childIndex, ct);
            if (!alive()) return false;
            c = get(it.child);
            if (!c || st == State::Dead) continue;
            // completeFired is cleared once the child leaves its end, so onComplete fires once per
            // arrival there and not on repeated seeks.
            if (st != State::Finished) {
                c->completeFired = false;
            } else if (!c->completeFired) {
                c->completeFired = true;
                call(childIndex, &Slot::onComplete);
                if (!alive()) return false;
            }
        } else if (fireCallbacks && it.callback &&
                   (forward ? (it.at > from && it.at <= to) : (it.at >= to && it.at < from))) {
            // The range tested above leaves out the time the cursor comes from and includes the
            // one it goes to. A callback at the very end of a yoyo sequence thus fires on arrival
            // and not again as it turns back.
            std::function<void()> fn = std::move(it.callback);
            it.callback = nullptr;
            fn();
            if (!alive()) return false;
            Item& again = slots_[index].items[forward ? k : n - 1 - k];
            if (!again.callback) again.callback = std::move(fn);
        }
    }
    slots_[index].cursor = to;
    return true;
}

// [SECTION] control

void TweenSystem::update(float gameDelta, float realDelta) {
    const size_t n = active_.size();  // tweens made during the update start next time
    for (size_t i = 0; i < n; ++i) {
        const TweenId id = active_[i];
        Slot* s = get(id);
        if (!s || s->parent) continue;
        // Released without completing: no callback is run for an object that no longer exists.
        if (s->hasTarget && !world_.find(s->target)) {
            release(id.index);
            continue;
        }
        const float dt = s->realTime ? realDelta : gameDelta;
        // At time scale 0 game-time tweens stand still here, while real-time ones go on.
        if (!(dt > 0)) continue;
        if (s->loops < 0) keepClockSmall(*s);
        // The slot is released after onComplete, so the handle still reads as active inside that
        // callback, and a tween created there cannot take this slot.
        if (seek(id.index, s->elapsed + dt) == State::Finished && call(id.index, &Slot::onComplete))
            release(id.index);
    }
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [this](TweenId id) {
                                     const Slot* s = get(id);
                                     return !s || s->parent;
                                 }),
                  active_.end());
}

void TweenSystem::keepClockSmall(Slot& s) {
    // An endless tween's clock would lose precision over hours of play; wind it back by an even
    // number of loops (a yoyo keeps its direction), which changes nothing that is seen.
    constexpr int kWindBack = 512;
    const float cycle = cycleLength(s);
    if (cycle <= 0 || s.elapsed - s.delay < 2 * kWindBack * cycle) return;
    // The loop counters go back with the clock. If they stayed ahead of it, a loop ending in this
    // same update would go unnoticed. With a cycle of 0.5 and no delay, the clock drops from 512
    // to 256 seconds.
    s.elapsed -= cycle * kWindBack;
    s.stepsDone -= kWindBack;
    s.loopIndex -= kWindBack;
}

// Acts on the outermost sequence. Without complete nothing is called; with it, seek plays the rest
// first, so a pending onStart, the remaining onStepComplete calls and the sequence's callbacks
// still run before onComplete.
void TweenSystem::kill(TweenId id, bool complete) {
    const TweenId root = rootOf(id);
    Slot* s = get(root);
    if (!s) return;
    if (!complete) {
        release(root.index);
        return;
    }
    const float cycle = cycleLength(*s);
    // With no delay, a cycle of 0.5 and 1.2 seconds played, floor(2.4) + 1 gives 3 loops, ending
    // at 1.5.
    if (s->loops < 0)  // endless: end with the loop under way
        s->loops = cycle > 0 && s->elapsed > s->delay ? int(std::floor((s->elapsed - s->delay) / cycle)) + 1 : 1;
    const float end = s->delay + cycle * float(std::max(s->loops, 1));
    if (seek(root.index, std::max(end, s->elapsed)) == State::Dead) return;
    if (call(root.index, &Slot::onComplete)) release(root.index);
}

// Returns the number of free-running tweens and sequences ended; a sequence goes as a whole even
// if just one of its items animates the target.
int TweenSystem::killTarget(ObjectId target, bool complete) {
    int count = 0;
    // The size is read again each turn because callbacks run by a completing kill may add tweens,
    // and those are checked too.
    for (size_t i = 0; i < active_.size(); ++i) {
        const TweenId id = active_[i];
        const Slot* s = get(id);
        if (!s || s->parent || !animates(*s, target)) continue;
        kill(id, complete);
        ++count;
    }
    return count;
}

// Calls no callbacks; the children go with their sequences through release.
void TweenSystem::killAll() {
    for (size_t i = 0; i < active_.size(); ++i)
        if (const Slot* s = get(active_[i]); s && !s->parent) release(active_[i].index);
}

}  // namespace zest
