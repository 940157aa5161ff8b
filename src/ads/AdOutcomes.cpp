#include "ads/AdOutcomes.hpp"

namespace zest {

namespace {

class NoOutcomes final : public AdOutcomes {
public:
    void continueAllowed(bool) override {}
    void interstitialRequested() override {}
    void rewardRequested() override {}
    void DidNotContinue() override {}
    void continueAfterReward() override {}
    int shopBlades() const override { return 0; }
    const GameObject* shopBlade(int) const override { return nullptr; }
};

}  // namespace

AdOutcomes& AdOutcomes::standIn() {
    // One shared object, built on first use; it holds no state between calls.
    static NoOutcomes none;
    return none;
}

}  // namespace zest
