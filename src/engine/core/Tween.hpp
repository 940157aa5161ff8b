#pragma once
// Tween handles. A handle names a tween in the TweenSystem's pool by index and generation: after the
// tween completes or is killed the handle reads as dead and every call on it does nothing, even when
// the slot is reused. Builder calls return the handle, so a tween reads as one line:
//
//   world.tweens().move(obj, {0, 2}, 0.5f).ease(Ease::OutBack).delay(0.2f).loops(-1, LoopType::Yoyo);
//
// Configure a tween before appending it to a sequence: a sequence places it by its length then.
#include <cstdint>
#include <functional>

#include "engine/core/Ease.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class TweenSystem;

/// Generational handle of a pooled tween. Index 0 is never used.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr explicit operator bool() const { return index != 0; }
    constexpr bool operator==(const TweenId&) const = default;
};

/// Restart: each loop plays from the start. Yoyo: every other loop plays backwards.
enum class LoopType : uint8_t { Restart, Yoyo };

/// The calls shared by tweens and sequences (non-template part).
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(TweenSystem* system, TweenId id) : system_(system), id_(id) {}

    /// Still playing or waiting (not completed, not killed).
    bool isActive() const;
    explicit operator bool() const { return isActive(); }
    /// Ends the tween; with `complete` it first jumps to its end value and calls onComplete. A tween
    /// inside a sequence kills its whole sequence.
    void kill(bool complete = false) const;
    void complete() const { kill(true); }
    /// Seconds played since the tween was created, its delay included (an endless tween's clock is
    /// wound back by whole loops now and then to keep its precision).
    float elapsed() const;
    /// Length of one loop in seconds, without the delay.
    float duration() const;
    TweenId id() const { return id_; }
    TweenSystem* system() const { return system_; }

protected:
    void setEase(Ease e) const;
    void setDelay(float s) const;
    void setLoops(int count, LoopType type) const;
    void setRealTime(bool on) const;
    void setTarget(ObjectId target) const;
    void setOnStart(std::function<void()> fn) const;
    void setOnComplete(std::function<void()> fn) const;
    void setOnStepComplete(std::function<void()> fn) const;

    TweenSystem* system_ = nullptr;
    TweenId id_{};
};

/// Fluent options, returning the concrete handle type.
template <class Self>
class TweenOptions : public TweenRef {
public:
    using TweenRef::TweenRef;
    /// Easing curve (tweens default to TweenSystem::defaultEase, sequences to Linear).
    Self& ease(Ease e) { setEase(e); return self(); }
    /// Seconds to wait before playing (before the first loop only).
    Self& delay(float seconds) { setDelay(seconds); return self(); }
    /// Number of loops; -1 plays for ever (inside a sequence: once).
    Self& loops(int count, LoopType type = LoopType::Restart) { setLoops(count, type); return self(); }
    /// Real time (plays on at time scale 0) or game time (the default).
    Self& setUpdate(bool realTime) { setRealTime(realTime); return self(); }
    /// Killed when this object is destroyed.
    Self& target(ObjectId id) { setTarget(id); return self(); }
    /// Once, when the delay is over and the tween takes its start values.
    Self& onStart(std::function<void()> fn) { setOnStart(std::move(fn)); return self(); }
    /// When the last loop ends (or at kill(true)). Not called for a tween killed without completing.
    Self& onComplete(std::function<void()> fn) { setOnComplete(std::move(fn)); return self(); }
    /// At the end of every loop.
    Self& onStepComplete(std::function<void()> fn) { setOnStepComplete(std::move(fn)); return self(); }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenOptions<Tween> {
public:
    using TweenOptions<Tween>::TweenOptions;
    /// Start value of a move, scale or rotate tween instead of the current one; applied at once.
    Tween& from(Vec2 v);
    Tween& from(float v);
    /// A rotate tween turns the short way (at most 180°) from its start value.
    Tween& shortestRotation();
};

}  // namespace zest
