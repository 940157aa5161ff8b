/*
 * Builds a full-screen ad card and runs it as a small state machine around open_, kind_ and
 * remaining_. A network's placeholder ad comes in through the driver's onPresentation callback and
 * leaves the same way, because Close only sends the driver an event. A house ad comes in through
 * showHouse and ends in closeHouse, which hands the result to the stored callback. A set house_
 * marks house mode: it blocks driver reports, redirects Close and changes what refresh writes.
 * Update counts down for both kinds, but the card stays up at zero until something closes it.
 */
#include "ads/AdOverlay.hpp"

#include <cmath>

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/Services.hpp"

namespace zest {

namespace {
GameObject& widget(World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& o = w.create(name, &parent);
    o.AddComponent<RectTransform>().place(anchor, pos, size);
    return o;
}
Text& label(GameObject& o, const char* text, int size, Color color) {
    Text& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.alignment = TextAnchor::MiddleCenter;
    return t;
}
}  // namespace

AdOverlay& AdOverlay::build(World& w, GameObject& parent) {
    GameObject& root = w.create("AdOverlay", &parent);
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 1000;  // over every screen of the game
    root.AddComponent<RectTransform>();
    AdOverlay& overlay = root.AddComponent<AdOverlay>();

    GameObject& dim = w.create("Dim", &root);
    dim.AddComponent<RectTransform>().stretch();
    dim.AddComponent<Image>().color = Color{0.02f, 0.02f, 0.05f, 0.92f};  // catches every pointer

    // The game's own board and button when its art is there, plain colours otherwise.
    const SpriteAtlas* atlas = w.renderables().atlas;
    // Art replaces the plain look only when the atlas exists and has the sprite. The tint then
    // turns white so that the art keeps its own colours, which is why each fallback colour must be
    // set before this is called.
    auto dress = [atlas](Image& img, const char* sprite) {
        if (const Sprite* s = atlas ? atlas->find(sprite) : nullptr) {
            img.sprite = s;
            img.type = Image::Type::Sliced;
            img.color = Color::white();
        }
    };
    GameObject& card = widget(w, "Card", root, {0.5f, 0.5f}, {0, 0}, {900, 520});
    card.AddComponent<Image>().color = Color{0.96f, 0.94f, 0.9f, 1};
    dress(*card.GetComponent<Image>(), "panel");
    overlay.card_ = &card;
    overlay.title_ = &label(widget(w, "Title", card, {0.5f, 1}, {0, -90}, {820, 90}), "Advertisement", 56,
                            Color{0.15f, 0.1f, 0.08f, 1});
    overlay.countdown_ = &label(widget(w, "Countdown", card, {0.5f, 0.5f}, {0, 10}, {820, 120}), "", 44,
                                Color{0.35f, 0.3f, 0.28f, 1});
    GameObject& close = widget(w, "CloseButton", card, {0.5f, 0}, {0, 90}, {360, 100});
    close.AddComponent<Image>().color = Color{0.95f, 0.45f, 0.12f, 1};
    dress(*close.GetComponent<Image>(), "button_orange");
    overlay.close_ = &close.AddComponent<Button>();
    overlay.closeLabel_ = &label(widget(w, "Label", close, {0.5f, 0.5f}, {0, 0}, {340, 90}), "Close", 44, Color::white());
    // The capture refers to the component itself, not to a local of build, so it stays valid after
    // build returns.
    overlay.close_->onClick.add([&overlay] { overlay.Close(); });

    // The house advertisement: the shop item's picture on a shop card with a glow behind it, left;
    // right of it its name, the countdown with a bar filling towards the reward, and the button. Its
    // objects take aside ids, leaving every other object's id as it was.
    World::AsideIds aside(w);
    GameObject& picture = widget(w, "HouseItem", card, {0.5f, 0.5f}, {0, 0}, {900, 520});
    GameObject& shopCard = widget(w, "ShopCard", picture, {0.5f, 0.5f}, {-210, -35}, {260, 260});
    Image& frame = shopCard.AddComponent<Image>();
    frame.color = Color{0.2f, 0.25f, 0.5f, 1};
    dress(frame, "item_frame");
    GameObject& glow = widget(w, "Glow", shopCard, {0.5f, 0.5f}, {0, 0}, {230, 230});
    overlay.houseGlow_ = &glow.AddComponent<Image>();
    overlay.houseGlow_->sprite = atlas ? atlas->find("glow") : nullptr;
    // Without its sprite the glow would draw as a plain square, so alpha 0 hides it; Update also
    // leaves it alone then.
    overlay.houseGlow_->color = Color{1, 0.93f, 0.7f, overlay.houseGlow_->sprite ? 0.5f : 0.0f};
    GameObject& icon = widget(w, "Picture", shopCard, {0.5f, 0.5f}, {0, 0}, {250, 250});
    overlay.houseImage_ = &icon.AddComponent<Image>();
    overlay.houseImage_->preserveAspect = true;
    overlay.houseItem_ = &label(widget(w, "Name", picture, {0.5f, 0.5f}, {150, 68}, {440, 90}), "", 80,
                                Color{1, 0.85f, 0.3f, 1});
    overlay.houseItem_->font = "title";
    overlay.houseItem_->outline.enabled = true;
    overlay.houseItem_->outline.color = Color{0.35f, 0.14f, 0.03f, 1};
    overlay.houseItem_->outline.distance = {3, -3};
    overlay.houseItem_->shadow.enabled = true;
    overlay.houseItem_->shadow.color = Color{0, 0, 0, 0.35f};
    overlay.houseItem_->shadow.distance = {0, -5};
    GameObject& track = widget(w, "Progress", picture, {0.5f, 0.5f}, {150, -64}, {360, 18});
    track.AddComponent<Image>().color = Color{0.45f, 0.28f, 0.15f, 0.3f};
    GameObject& bar = widget(w, "Fill", track, {0.5f, 0.5f}, {0, 0}, {360, 18});
    overlay.houseProgress_ = &bar.AddComponent<Image>();
    overlay.houseProgress_->color = Color{1, 0.62f, 0.12f, 1};
    overlay.houseProgress_->type = Image::Type::Filled;
    overlay.houseProgress_->fillAmount = 0;
    overlay.housePicture_ = &picture;
    // Off by default, so network ads show the bare card; showHouse and closeHouse switch it.
    picture.SetActive(false);
    root.SetActive(false);
    return overlay;
}

// Without a placeholder driver only the house ad can open the overlay.
void AdOverlay::Awake() {
    Platform* p = world().platform;
    driver_ = p->services->placeholderAds;
    if (driver_) driver_->onPresentation = [this](bool open, const std::string& kind) { presentation(open, kind); };
}

void AdOverlay::OnDestroy() {
    // The callback holds this object's pointer, so it must not outlive the overlay.
    if (driver_) driver_->onPresentation = nullptr;
}

void AdOverlay::presentation(bool open, const std::string& kind) {
    // A repeated report of the same state is dropped too, so a second "open" does not restart the
    // countdown.
    if (open == open_ || house_) return;  // a network's card never replaces the house ad
    open_ = open;
    kind_ = kind;
    remaining_ = kind == "rewarded" ? kRewardedSeconds : kInterstitialSeconds;
    gameObject().SetActive(open);
    // Writes the texts at once, so the card does not appear with those of the previous
    // advertisement.
    if (open) refresh();
    world().queueFocus(!open);
}

void AdOverlay::Update() {
    if (!open_) return;
    remaining_ = std::max(0.0f, remaining_ - world().time.unscaledDeltaTime);  // real time: play is held
    refresh();
    if (house_ && houseGlow_->sprite) {  // the glow behind the shop item breathes
        // Pulse runs from 0 to 1, giving alpha 0.35 to 0.65 and scale 0.92 to 1.04. It follows the
        // countdown, so at zero the sine is 0 and the glow rests at alpha 0.5, scale 0.98.
        float pulse = 0.5f + 0.5f * std::sin(remaining_ * 4.0f);
        houseGlow_->color.a = 0.35f + 0.3f * pulse;
        houseGlow_->gameObject().transform().localScale = Vec2{0.92f + 0.12f * pulse, 0.92f + 0.12f * pulse};
    }
}

void AdOverlay::refresh() {
    bool rewarded = kind_ == "rewarded";
    // House mode is tested first because a house ad also has the kind "rewarded".
    title_->text = house_ ? "From the Zest shop" : rewarded ? "Rewarded video" : "Advertisement";
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when the time is fully over;
    // "Reward earned!" therefore never shows early.
    int seconds = int(std::ceil(remaining_));
    if (rewarded)
        countdown_->text = seconds > 0 ? "Reward in " + std::to_string(seconds) : "Reward earned!";
    else
        countdown_->text = seconds > 0 ? "The game goes on in " + std::to_string(seconds) : "";
    closeLabel_->text = rewarded && seconds > 0 ? "Skip" : "Close";
    // With 2 of the 5 seconds left the bar stands at 1 - 2/5 = 0.6. It reaches 1 just as the
    // reward is earned.
    if (house_) houseProgress_->fillAmount = 1 - remaining_ / kRewardedSeconds;
}

// Leaves the state alone for a network ad: open_ changes only when the driver reports back through
// presentation. An interstitial sends "closed" even after its countdown, as only a rewarded one
// can be "watched".
void AdOverlay::Close() {
    if (house_) {
        closeHouse(remaining_ <= 0);
        return;
    }
    if (!open_ || !driver_) return;
    std::string error;
    driver_->drive(kind_ == "rewarded" && remaining_ <= 0 ? "watched" : "closed", error);
}

}  // namespace zest

namespace zest {

void AdOverlay::showHouse(const std::string& item, std::string_view picture, std::function<void(bool)> done) {
    // The request is dropped here and done is never called for it.
    if (open_) return;  // one advertisement at a time
    // Doubles as the house mode flag, so done must hold a callable.
    house_ = std::move(done);
    open_ = true;
    kind_ = "rewarded";
    remaining_ = kRewardedSeconds;
    const SpriteAtlas* atlas = world().renderables().atlas;
    houseImage_->sprite = atlas ? atlas->find(picture) : nullptr;
    houseItem_->text = item;
    housePicture_->SetActive(true);
    // Countdown and button move 150 right of the middle, in line with the item's name and bar,
    // leaving the left to the shop card. closeHouse puts back the places set in build, so a layout
    // change must be made in both.
    countdown_->gameObject().GetComponent<RectTransform>()->place({0.5f, 0.5f}, {150, -10}, {440, 60});
    close_->gameObject().GetComponent<RectTransform>()->place({0.5f, 0}, {150, 80}, {340, 100});
    title_->gameObject().GetComponent<RectTransform>()->place({0.5f, 1}, {0, -40}, {820, 90});
    gameObject().SetActive(true);
    refresh();
    world().queueFocus(false);
}

void AdOverlay::closeHouse(bool earned) {
    // The callback is taken out and all state reset before it runs, so it may open another
    // advertisement straight away without this close undoing it.
    auto done = std::move(house_);
    // A moved-from std::function has no guaranteed value, so it is cleared explicitly to leave
    // house mode.
    house_ = nullptr;
    open_ = false;
    housePicture_->SetActive(false);
    countdown_->gameObject().GetComponent<RectTransform>()->place({0.5f, 0.5f}, {0, 10}, {820, 120});
    close_->gameObject().GetComponent<RectTransform>()->place({0.5f, 0}, {0, 90}, {360, 100});
    title_->gameObject().GetComponent<RectTransform>()->place({0.5f, 1}, {0, -90}, {820, 90});
    gameObject().SetActive(false);
    world().queueFocus(true);
    if (done) done(earned);
}

bool AdOverlay::driveHouse(std::string_view event, std::string& error) {
    if (!showingHouse()) return error = "no ad is showing", false;
    if (event != "watched" && event != "closed")
        return error = "unknown ad event \"" + std::string(event) + "\" (watched, closed)", false;
    // The event alone decides the reward; the countdown is not consulted, so "watched" earns it
    // even with seconds left.
    closeHouse(event == "watched");
    return true;
}

}  // namespace zest
