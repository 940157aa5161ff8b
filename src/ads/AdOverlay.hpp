#pragma once
// The placeholder advertisement of simulated ad networks, shown over the whole game: a card with the
// kind of advertisement, a countdown and a close button. Like a real full-screen advertisement it
// takes the focus while it shows (the game pauses or moves on as it would on a phone) and gives it
// back when it closes. A rewarded one closed before its countdown ends earns nothing.
//
// The same card also shows the game's own house advertisement: a shop item with its picture, played
// as a rewarded advertisement when no network has one to show, so an offered continue always works.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.hpp"

namespace zest {

class Text;
class Button;
class Image;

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
    /// An advertisement of either kind is on screen (a network's placeholder or the house ad).
    bool showing() const { return open_; }

    /// Shows the house advertisement for `item` (its name) with the sprite `picture`: a rewarded
    /// card; `done(earned)` runs when it closes, earned when it was watched to the end.
    void showHouse(const std::string& item, std::string_view picture, std::function<void(bool earned)> done);
    bool showingHouse() const { return open_ && house_ != nullptr; }
    /// Ends the house advertisement as a network's placeholder ends: "watched" (to the end, the
    /// reward earned) or "closed" (without it). False with `error` when it does not apply.
    bool driveHouse(std::string_view event, std::string& error);

private:
    void presentation(bool open, const std::string& kind);
    void refresh();
    void closeHouse(bool earned);

    GameObject* card_ = nullptr;
    Text* title_ = nullptr;
    Text* countdown_ = nullptr;
    Text* closeLabel_ = nullptr;
    Button* close_ = nullptr;
    GameObject* housePicture_ = nullptr;
    Image* houseImage_ = nullptr;
    Text* houseItem_ = nullptr;
    Image* houseProgress_ = nullptr;
    Image* houseGlow_ = nullptr;
    std::function<void(bool)> house_;
    services::AdDriver* driver_ = nullptr;
    std::string kind_;
    float remaining_ = 0;
    bool open_ = false;
};

}  // namespace zest
