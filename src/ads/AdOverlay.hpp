#pragma once
// The placeholder advertisement of simulated ad networks, shown over the whole game: a card with the
// kind of advertisement, a countdown and a close button. Like a real full-screen advertisement it
// takes the focus while it shows (the game pauses or moves on as it would on a phone) and gives it
// back when it closes. A rewarded one closed before its countdown ends earns nothing.
#include <string>

#include "engine/core/Behaviour.hpp"

namespace zest {

class Text;
class Button;

namespace services {
class AdDriver;
}

class AdOverlay : public Behaviour {
    ZEST_COMPONENT(AdOverlay)
public:
    static constexpr float kRewardedSeconds = 5;
    static constexpr float kInterstitialSeconds = 3;

    /// Builds the overlay under `parent` (switched off until an advertisement opens).
    static AdOverlay& build(World& world, GameObject& parent);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    /// The close button: watched to the end when the countdown is over, else closed early.
    void Close();
    bool showing() const { return open_; }

private:
    void presentation(bool open, const std::string& kind);
    void refresh();

    GameObject* card_ = nullptr;
    Text* title_ = nullptr;
    Text* countdown_ = nullptr;
    Text* closeLabel_ = nullptr;
    Button* close_ = nullptr;
    services::AdDriver* driver_ = nullptr;
    std::string kind_;
    float remaining_ = 0;
    bool open_ = false;
};

}  // namespace zest
