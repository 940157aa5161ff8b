#pragma once
// The game as the ad manager tells it what became of its advertisements: a rewarded one is ready or
// not (a continue is allowed), an interstitial or a rewarded one was asked for, a rewarded one was
// watched to the end (the game goes on as a continued game) or closed early; and the shop's blades
// the house advertisement shows. The game controller hears them while it is the scene's one
// controller; between scenes (the ad manager outlives them) a stand-in drops what it is told.
#include "engine/core/Serving.hpp"

namespace zest {

class GameObject;

class AdOutcomes : public Serving<AdOutcomes> {
public:
    static AdOutcomes& standIn();

    virtual ~AdOutcomes() = default;

    virtual void continueAllowed(bool allowed) = 0;
    virtual void interstitialRequested() = 0;
    virtual void rewardRequested() = 0;
    /// A rewarded advertisement was closed before its end.
    virtual void DidNotContinue() = 0;
    /// A rewarded advertisement was watched to the end: the same mode again, as a continued game.
    virtual void continueAfterReward() = 0;
    /// The blade shop's blades (their trail templates), for the house advertisement.
    virtual int shopBlades() const = 0;
    virtual const GameObject* shopBlade(int index) const = 0;
};

}  // namespace zest
