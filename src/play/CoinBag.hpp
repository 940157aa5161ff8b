#pragma once
// A coin bag: thrown along with a fruit now and then once the game's score has reached 30 (the
// chance is the fruit thrower's, `FruitSpawner::SpawnCoinsBag`). Cutting it adds its 10 to 19 coins
// to the game's coins, shows "+n" in yellow and bursts into one coin particle per coin; the burst
// outlives the bag and removes its own object when its last coin has faded. An uncut bag that falls
// below the fall-out line is destroyed without a word. Bags are made per throw, not pooled.
#include "engine/core/Behaviour.hpp"

namespace zest {

class ParticleSystem;

class CoinBag : public Behaviour {
    ZEST_COMPONENT(CoinBag)
public:
    static constexpr float kShrinkTime = 0.18f;
    static constexpr float kLifeAfterCut = 0.2f;

    int coinBagValue = 0;
    ParticleSystem* coingBagParticle = nullptr;  ///< the coin burst, on the bag or a child

    /// The attach step: finds the coin burst.
    void Awake() override;
    /// Below the fall-out line the bag is destroyed; nothing is counted.
    void FixedUpdate() override;

    /// The cut: the coins go to the game, the message and the burst show, the bag shrinks away.
    void CoinBagSliced();

    bool sliced() const { return sliced_; }

    Shown shownAs() const override { return Shown::AsObject; }
    void fields(FieldVisitor& in) override;

private:
    bool sliced_ = false;
};

}  // namespace zest
