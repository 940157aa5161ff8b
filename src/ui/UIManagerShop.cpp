// The shop panel of the interface controller: it slides up over the shrunken start screen with a
// dimming backdrop, shows one page per tab (the blade shop, the background shop) and the player's
// coins, and slides away again. The tab of the page shown is the one not interactable.
#include <algorithm>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/ui/UITweens.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "progress/Analytics.hpp"
#include "progress/User.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace {

// Resting heights of the panel. showShop and closeShop only tween towards these and set no start
// position first.
constexpr float kShopOpenY = 5;
constexpr float kShopClosedY = -1700;
constexpr float kBackdropAlpha = 0.6f;

}  // namespace

void UIManager::showShop() {
    World& w = world();
    Analytics::Log(w, "ShopOpened");
    // Coins are read on each opening. Without a local user the label keeps its last text.
    if (const User* user = GameManager::instance->currentLocalUser) setUserCoins(user->coins);
    shopOpen_ = true;
    // A closing fade still running ends by switching the backdrop object off. Reopening within its
    // 0.3 s must stop it, or the open shop could lose its backdrop.
    shopBackdrop_.kill();
    if (ShopBg) {
        ShopBg->SetActive(true);
        if (Image* back = ShopBg->GetComponent<Image>()) {
            back->color.a = 0;
            shopBackdrop_ = fade(w.tweens(), *back, kBackdropAlpha, 0.3f).target(ShopBg->id());
        }
    }
    if (GameStartUI) w.tweens().scale(*GameStartUI, Vec2{0.4f, 0.4f}, 0.8f).target(GameStartUI->id());
    shopSlide_.kill();
    if (ShopUI)
        shopSlide_ = anchorMoveY(w.tweens(), *ShopUI, kShopOpenY, 0.7f, true)
                         .ease(Ease::InOutCirc)
                         .target(ShopUI->gameObject().id());
    // The shop opens on page 0 whatever was shown last, so tab 0 is locked here to match
    // updateShopSpace(0) below.
    for (size_t i = 0; i < ShopButtons.size(); ++i)
        if (ShopButtons[i]) ShopButtons[i]->interactable = i != 0;
    updateShopSpace(0);
}

void UIManager::closeShop() {
    World& w = world();
    Analytics::Log(w, "ShopClosed");
    // Cleared at once, not when the slide ends, so a second back key during the animation is not
    // taken by the shop.
    shopOpen_ = false;
    shopBackdrop_.kill();
    if (ShopBg)
        if (Image* back = ShopBg->GetComponent<Image>()) {
            GameObject* bg = ShopBg;
            // The backdrop has to stay active while it fades, so it is switched off only on
            // completion.
            shopBackdrop_ = fade(w.tweens(), *back, 0, 0.3f).target(bg->id()).onComplete([bg] { bg->SetActive(false); });
        }
    shopSlide_.kill();
    if (ShopUI)
        shopSlide_ = anchorMoveY(w.tweens(), *ShopUI, kShopClosedY, 0.6f, true)
                         .ease(Ease::InOutSine)
                         .target(ShopUI->gameObject().id());
    if (GameStartUI) w.tweens().scale(*GameStartUI, Vec2{1, 1}, 0.5f).target(GameStartUI->id());
}

void UIManager::ScrollIncrement(Button* pressed) {
    int page = 0;
    // A null press goes straight to end(), because find could otherwise match an empty slot in
    // ShopButtons. Pressing the second tab gives index 1: page 1 shows, button 1 locks and the
    // other tabs unlock.
    auto it = pressed ? std::find(ShopButtons.begin(), ShopButtons.end(), pressed) : ShopButtons.end();
    if (it != ShopButtons.end()) {
        page = int(it - ShopButtons.begin());
        world().log.line("Click Index = " + std::to_string(page));
        updateShopSpace(page);
    }
    for (size_t i = 0; i < ShopButtons.size(); ++i)
        if (ShopButtons[i]) ShopButtons[i]->interactable = int(i) != page;
}

void UIManager::updateShopSpace(int shopIndex) {
    if (!shopSpaces) return;
    const auto& pages = shopSpaces->children();
    // Pages are matched to tabs by child order under shopSpaces, so both must be ordered alike. An
    // index beyond the last child hides every page.
    for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetActive(int(i) == shopIndex);
}

// Returns true when the key was used to close the shop, and false to leave it to the caller.
bool UIManager::shopBackKey() {
    if (!shopOpen_) return false;
    closeShop();
    return true;
}

void UIManager::playNewHighScoreEffect() {
    if (newHighScoreEffect) newHighScoreEffect->Play();
}

void UIManager::shopFields(FieldVisitor& in) {
    in.ref("ShopBg", ShopBg);
    in.ref("ShopUI", ShopUI);
    in.ref("shopSpaces", shopSpaces);
    std::vector<std::string> tabs;
    // An empty slot is written as an empty name, which keeps the later tabs at their own index.
    for (const Button* b : ShopButtons) tabs.push_back(b ? b->gameObject().name() : std::string());
    in.field("ShopButtons", tabs);
    in.ref("ShopScrollBar", ShopScrollBar);
    in.field("ShopCoins", ShopCoins ? std::string_view(ShopCoins->text) : std::string_view());
    in.field("shopOpen", shopOpen_);
}

}  // namespace zest
