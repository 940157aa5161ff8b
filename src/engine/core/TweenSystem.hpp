#pragma once
// Tweens: values animated over time, advanced once a frame after the routines (game time, or real
// time for tweens that ask for it).
//
// Kinds: move / local move (world or local position of a transform, or one axis of it), scale,
// rotate, plain values, and `to`, the generic form other modules build on: it calls `apply` with
// the eased progress 0..1 (beyond, for Back and Elastic curves). Interface widgets and renderers add
// their own fades, colours and moves as free functions over `to` or the value forms:
//
//   Tween fade(TweenSystem& t, CanvasGroup& g, float to, float d) {
//       return t.value(g.objectId(), [&g] { return g.alpha; }, to, d, [&g](float a) { g.alpha = a; });
//   }
//
// Start values are taken when a tween starts (after its delay), so tweens queued one after another
// on one object chain smoothly. A tween with a target object is killed when that object is
// destroyed (checked by its ObjectId each update: nothing dangles); inside a sequence such a tween
// just stops applying.
//
// Safety: callbacks may create, kill and complete tweens, their own included. Tweens created during
// an update first advance in the next one. Slots live in a pool with stable addresses; steady frames
// allocate nothing (only creating a tween may, for its callbacks).
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Ease.hpp"
#include "engine/core/SlotPool.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Sequence.hpp"
#include "engine/core/Tween.hpp"

namespace zest {

class World;

class TweenSystem {
public:
    explicit TweenSystem(World& world);
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// Curve of tweens that name none (sequences play linearly unless told otherwise).
    Ease defaultEase = Ease::OutQuad;

    // ---- transforms (the object is the target)
    Tween move(GameObject& obj, Vec2 to, float duration);       ///< world position
    Tween moveX(GameObject& obj, float x, float duration);
    Tween moveY(GameObject& obj, float y, float duration);
    Tween localMove(GameObject& obj, Vec2 to, float duration);  ///< local position
    Tween localMoveX(GameObject& obj, float x, float duration);
    Tween localMoveY(GameObject& obj, float y, float duration);
    Tween scale(GameObject& obj, Vec2 to, float duration);      ///< local scale
    Tween scale(GameObject& obj, float uniform, float duration);
    Tween rotate(GameObject& obj, float degrees, float duration);       ///< world rotation
    Tween localRotate(GameObject& obj, float degrees, float duration);  ///< local rotation

    // ---- values and the generic form
    /// Calls `apply(eased)` each update; killed with `target` unless the target is the null id.
    Tween to(ObjectId target, float duration, std::function<void(float eased01)> apply);
    /// Sets from → to through `setter`.
    Tween value(float from, float to, float duration, std::function<void(float)> setter, ObjectId target = {});
    /// Like value, but the start value is read by `getter` when the tween starts.
    Tween value(ObjectId target, std::function<float()> getter, float to, float duration,
                std::function<void(float)> setter);
    Tween vec2(ObjectId target, std::function<Vec2()> getter, Vec2 to, float duration,
               std::function<void(Vec2)> setter);
    Tween color(ObjectId target, std::function<Color()> getter, Color to, float duration,
                std::function<void(Color)> setter);
    /// Calls `fn` after `delay` seconds (a tween of length 0; killed with `target`).
    Tween delayedCall(float delay, std::function<void()> fn, ObjectId target = {});

    Sequence sequence();

    // ---- control
    /// Advances every free-running tween (frame step 4).
    void update(float gameDelta, float realDelta);
    bool isActive(TweenId id) const;
    /// See TweenRef::kill.
    void kill(TweenId id, bool complete = false);
    /// Kills the tweens on `target` and the sequences that animate it. Returns how many.
    int killTarget(ObjectId target, bool complete = false);
    void killAll();
    /// Free-running tweens and sequences (items of sequences not counted).
    size_t activeCount() const;
    /// Slots in the pool, used or free (for benchmarks: stays flat in steady play).
    size_t poolSize() const { return slots_.size(); }

private:
    friend class TweenRef;
    friend class Tween;
    friend class Sequence;

    enum class Kind : uint8_t { Custom, Position, LocalPosition, Scale, Rotation, LocalRotation, Sequence };
    enum class State : uint8_t { Dead, Running, Finished };

    struct Item {
        float at = 0;
        float length = 0;
        TweenId child{};                // a tween, or
        std::function<void()> callback;  // a callback
    };
    struct Slot {
        uint32_t generation = 1;
        bool live = false;
        Kind kind = Kind::Custom;
        uint8_t axes = 3;  // bit 0: x, bit 1: y
        bool hasTarget = false;
        bool realTime = false;
        bool started = false;
        bool fromSet = false;
        bool shortest = false;
        bool completeFired = false;
        Ease ease = Ease::Linear;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        int stepsDone = 0;
        int loopIndex = 0;
        ObjectId target{};
        TweenId parent{};
        float delay = 0;
        float duration = 0;
        float elapsed = 0;  // local time last applied, delay included
        Vec2 fromV{}, toV{};
        float fromF = 0, toF = 0;
        std::function<void(float)> apply;
        std::function<void()> onStart, onComplete, onStepComplete;
        // sequences
        std::vector<Item> items;
        float seqLength = 0;
        float lastAppendAt = 0;
        float cursor = -1;  // sequence time last reached; -1 before the start
    };

    Slot* get(TweenId id);
    const Slot* get(TweenId id) const;
    TweenId create(Kind kind, float duration, ObjectId target, Ease ease);
    Tween transformTween(Kind kind, GameObject& obj, Vec2 to, float toF, uint8_t axes, float duration);
    void release(uint32_t index);
    TweenId rootOf(TweenId id) const;
    bool animates(const Slot& s, ObjectId target) const;
    float cycleLength(const Slot& s) const;
    float itemLength(const Slot& s) const;
    void capture(Slot& s);
    void applyTransform(Slot& s, float eased);
    State seek(uint32_t index, float time);
    bool moveSequence(uint32_t index, float to, bool fireCallbacks);
    void keepClockSmall(Slot& s);
    bool render(uint32_t index, float position);
    /// Calls a callback member moved out of the slot (so it may kill or replace its own tween); false
    /// when the tween died meanwhile.
    bool call(uint32_t index, std::function<void()> Slot::*member);
    bool addItem(TweenId seq, float at, const TweenRef* tween, std::function<void()> callback, bool isAppend);

    World& world_;
    SlotPool<Slot, std::deque<Slot>> slots_{true};  // stable addresses while callbacks add slots; 0 is never a tween
    std::vector<TweenId> active_;  // free-running roots, creation order
};

}  // namespace zest
