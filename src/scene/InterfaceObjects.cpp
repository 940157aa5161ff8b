#include "scene/InterfaceObjects.hpp"

// Layout notes. Canvas units: 1080 tall at the reference 1920 × 1080; at 21:9 the canvas is about
// 2200 × 943 units, at 4:3 about 1663 × 1247, so centred panels stay within 900 × 860 and edge
// elements are anchored to the safe area's corners with a margin. Sliced panels keep their borders
// in canvas units, so nothing sliced sits under the start screen's ×10 scaled groups.
//
// [SECTION] helpers  [SECTION] animations  [SECTION] HUD and messages  [SECTION] screens
// [SECTION] settings  [SECTION] account (the restore screen, 1480 × 900 for its keyboard)

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/GameArt.hpp"
#include "engine/core/World.hpp"
#include "engine/render/AnimationClip.hpp"
#include "engine/render/AnimationSetters.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/SafeArea.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/UIAnimationSetters.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "engine/core/World.hpp"
#include "game/DailyChallenge.hpp"
#include "game/GameManager.hpp"
#include "platform/Platform.hpp"
#include "game/PlayConsoleManager.hpp"
#include "scene/PlayObjects.hpp"
#include "scene/SceneWidgets.hpp"
#include "ui/LeaderboardScreen.hpp"
#include "ui/LoadingScript.hpp"
#include "ui/RotationUpdate.hpp"
#include "ui/SettingsManager.hpp"
#include "ui/SpecialTint.hpp"
#include "ui/StartScreenIdle.hpp"
#include "ui/AccountPanel.hpp"
#include "ui/SettingsManager.hpp"
#include "ui/Texts.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace {

using scene::image;
using scene::kCream;
using scene::kGold;
using scene::kPlainText;
using scene::Made;
using scene::node;
using scene::placed;
using scene::sprite;
using scene::text;

using art::GameArt;
using Clip = std::shared_ptr<AnimationClip>;

constexpr float kMargin = 36;  // canvas units between the safe area's edge and the HUD
constexpr Color kBrown{0.36f, 0.2f, 0.09f, 1};

// [SECTION] helpers

GameObject& stretched(World& w, const char* name, GameObject& parent, Made made = Made::Active) {
    GameObject& o = node(w, name, parent, made);
    RectTransform::of(o).stretch();
    return o;
}

/// A point-anchored rectangle centred on its pivot (0.5, 0.5) at `pos` from the anchor.
GameObject& centred(World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size,
                    Made made = Made::Active) {
    GameObject& o = node(w, name, parent, made);
    RectTransform& rt = RectTransform::of(o);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size;
    rt.setAnchoredPosition(pos);
    return o;
}

/// A full-screen dimming layer that catches pointers (nothing under it is pressed or sliced).
Image& dim(World& w, GameObject& parent, float alpha, const char* name = "Dim") {
    Image& img = stretched(w, name, parent).AddComponent<Image>();
    img.sprite = sprite("white");
    img.color = Color{0.03f, 0.02f, 0.08f, alpha};
    return img;
}

/// A label filling its parent.
Text& label(World& w, GameObject& parent, const char* name, std::string s, int size, const char* font, Color c,
            TextAnchor align = TextAnchor::MiddleCenter) {
    return text(stretched(w, name, parent), std::move(s), size, font, c, align);
}

/// How a screen with a panel looks: the dimming of what is under it, the panel's size, and its
/// title in a header at the top.
struct PanelLook {
    const char* title;
    float dim;
    Vec2 size;
    Vec2 headerAt;
    Vec2 header;
    int titleSize = 96;
};

/// A screen of its own over the game, made inactive (its controller shows it): a dimming layer and
/// a panel in the middle with its title; the panel (whose parent is the screen). `underPopUp`: the
/// screen goes under the popup layer made before it.
GameObject& panelScreen(World& w, GameObject& canvas, const char* name, const char* panelName, const PanelLook& look,
                        bool underPopUp = false) {
    GameObject& screen = stretched(w, name, canvas, Made::Inactive);
    if (GameObject* popUp = underPopUp ? canvas.find("PopUpLayer") : nullptr)
        screen.setSiblingIndex(popUp->siblingIndex());
    dim(w, screen, look.dim);
    GameObject& panel = centred(w, panelName, screen, {0.5f, 0.5f}, {0, 0}, look.size);
    image(panel, "panel", Color::white(), true);
    label(w, placed(w, "Header", panel, {0.5f, 1}, look.headerAt, look.header), "Title", look.title, look.titleSize,
          "title", kCream);
    return panel;
}

/// A chunky button with an icon at its left and a caption.
Button& button(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, const char* look,
               const char* icon, const char* caption) {
    GameObject& o = centred(w, name, parent, anchor, pos, size);
    Image& face = image(o, look, Color::white(), true);
    Button& b = o.AddComponent<Button>();
    b.targetGraphic = &face;
    if (icon) image(placed(w, "Icon", o, {0, 0.5f}, {28, 4}, {64, 64}), icon);
    if (caption) {
        GameObject& c = placed(w, "Label", o, {0, 0.5f}, {icon ? 96.0f : 16.0f, 4}, {size.x - (icon ? 112 : 32), size.y - 16});
        text(c, caption, 50, "title", Color::white(), TextAnchor::MiddleCenter);
    }
    return b;
}

/// A round icon button (a simple picture: fine under scaled groups too).
Button& roundButton(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, float side, const char* look,
                    const char* icon) {
    GameObject& o = centred(w, name, parent, anchor, pos, {side, side});
    Image& face = image(o, look);
    Button& b = o.AddComponent<Button>();
    b.targetGraphic = &face;
    image(centred(w, "Icon", o, {0.5f, 0.5f}, {0, side * 0.04f}, {side * 0.52f, side * 0.52f}), icon);
    return b;
}

// [SECTION] animations

/// Life marker: uncrossed at rest, crossed (with a punch) on "LifeCross".
void lifeAnimator(GameObject& marker) {
    static const Clip idle = [] {
        auto c = std::make_shared<AnimationClip>("LifeIdle", 0.0f);
        c->track("Cross", anim::active, 1, AnimationClip::Interpolation::Step).key(0, {0});
        c->track("Mark", anim::localScale, 1).key(0, {1});
        return c;
    }();
    static const Clip crossed = [] {
        auto c = std::make_shared<AnimationClip>("LifeCrossed", 0.35f);
        c->track("Cross", anim::active, 1, AnimationClip::Interpolation::Step).key(0, {1});
        c->track("Cross", anim::localScale, 1).key(0, {2.2f}).key(0.2f, {0.85f}).key(0.35f, {1});
        c->track("Mark", anim::localScale, 1).key(0, {1}).key(0.2f, {0.7f}).key(0.35f, {0.85f});
        return c;
    }();
    Animator& a = marker.AddComponent<Animator>();
    a.addState("LifeIdle", idle).onTrigger("LifeCross", "LifeCrossed");
    a.addState("LifeCrossed", crossed);
}

/// The combo badge pops in with a small turn.
void comboAnimator(GameObject& badge) {
    static const Clip pop = [] {
        auto c = std::make_shared<AnimationClip>("ComboEnter", 0.3f);
        // A bounce: in past full size, back under it, a little over, and rest.
        c->track("", anim::localScale, 1).key(0, {0.2f}).key(0.11f, {1.45f}).key(0.19f, {0.86f}).key(0.25f, {1.1f}).key(0.3f, {1});
        c->track("", anim::localRotation, 1).key(0, {-14}).key(0.11f, {6}).key(0.3f, {0});
        return c;
    }();
    badge.AddComponent<Animator>().addState("ComboEnter", pop);
}

/// The special-fruit banner: grows in, holds, fades out by 2 s.
Animator& bannerAnimator(GameObject& banner) {
    static const Clip rest = [] {
        auto c = std::make_shared<AnimationClip>("Idle", 0.0f);
        c->track("", anim::localScale, 1).key(0, {1});
        c->track("SpecialFruitName", anim::imageAlpha, 1).key(0, {1});
        return c;
    }();
    static const Clip enter = [] {
        auto c = std::make_shared<AnimationClip>("SpecialFruitNameEnter", 2.0f);
        c->track("", anim::localScale, 1).key(0, {0}).key(0.25f, {1.2f}).key(0.4f, {1}).key(1.7f, {1}).key(2.0f, {1.3f});
        c->track("", anim::localRotation, 1).key(0, {-10}).key(0.4f, {0});
        c->track("SpecialFruitName", anim::imageAlpha, 1).key(0, {1}).key(1.6f, {1}).key(2.0f, {0});
        return c;
    }();
    Animator& a = banner.AddComponent<Animator>();
    a.addState("Idle", rest);
    a.addState("SpecialFruitNameEnter", enter);
    return a;
}

/// The continue screen: the panel pops in; "ContinueExit" shrinks it away.
Animator& continueAnimator(GameObject& screen) {
    static const Clip rest = [] {
        auto c = std::make_shared<AnimationClip>("Idle", 0.0f);
        c->track("ContinuePanel", anim::localScale, 1).key(0, {1});
        return c;
    }();
    static const Clip enter = [] {
        auto c = std::make_shared<AnimationClip>("ContinueScreenEnter", 0.4f);
        c->track("ContinuePanel", anim::localScale, 1).key(0, {0.3f}).key(0.25f, {1.08f}).key(0.4f, {1});
        c->track("Dim", anim::imageAlpha, 1).key(0, {0}).key(0.25f, {0.6f});
        return c;
    }();
    static const Clip exit = [] {
        auto c = std::make_shared<AnimationClip>("ContinueScreenExit", 0.2f);
        c->track("ContinuePanel", anim::localScale, 1).key(0, {1}).key(0.2f, {0});
        c->track("Dim", anim::imageAlpha, 1).key(0, {0.6f}).key(0.2f, {0});
        return c;
    }();
    Animator& a = screen.AddComponent<Animator>();
    a.addState("Idle", rest).onTrigger("ContinueExit", "ContinueScreenExit");
    a.addState("ContinueScreenEnter", enter).onTrigger("ContinueExit", "ContinueScreenExit");
    a.addState("ContinueScreenExit", exit);
    return a;
}

/// A floating score message rises and fades while it lives (2.3 s).
void scoreMessageAnimator(GameObject& message) {
    static const Clip rise = [] {
        auto c = std::make_shared<AnimationClip>("ScoreFloat", 1.4f);
        c->track("Text", anim::localPosition, 2).key(0, {0, 0}).key(1.4f, {0, 120});
        c->track("Text", anim::localScale, 1).key(0, {0.4f}).key(0.12f, {1.25f}).key(0.25f, {1});
        c->track("Text", anim::textAlpha, 1).key(0, {1}).key(0.7f, {1}).key(1.4f, {0});
        return c;
    }();
    message.AddComponent<Animator>().addState("ScoreFloat", rise);
}

// [SECTION] HUD and messages

void buildHud(World& w, GameObject& canvas, UIManager& ui, GameManager& gm) {
    // The safe area sits above the HUD root: it fits its own rectangle and offset each pass, while
    // the root slides in and out by its anchored y.
    GameObject& area = stretched(w, "SafeArea", canvas);
    area.AddComponent<SafeArea>();
    GameObject& hud = stretched(w, "GeneralGameModeUI", area, Made::Inactive);
    RectTransform::of(hud).setAnchoredPositionY(300);  // hidden above until a game's lead-in
    ui.GeneralGameModeUI = &hud;

    GameObject& score = placed(w, "ScorePanel", hud, {0, 1}, {kMargin, -kMargin}, {380, 140});
    image(score, "panel_dark", Color{1, 1, 1, 0.9f}, true);
    image(placed(w, "Icon", score, {0, 0.5f}, {26, 4}, {96, 96}), GameArt::shared().book().fruits[3].whole.c_str());
    ui.FRUIT_CUT_COUNT = &text(placed(w, "FRUIT_CUT_COUNT", score, {0, 0.5f}, {132, 6}, {230, 110}), "0", 84, "ui", kGold,
                               TextAnchor::MiddleLeft);

    GameObject& best = placed(w, "BestScore", hud, {0, 1}, {kMargin, -kMargin - 150}, {300, 64});
    image(best, "panel_dark", Color{1, 1, 1, 0.8f}, true);
    text(placed(w, "Label", best, {0, 0.5f}, {22, 2}, {110, 56}), "Best", 36, "ui", Color{0.75f, 0.88f, 1, 1},
         TextAnchor::MiddleLeft);
    ui.bestGameScore = &text(placed(w, "bestGameScore", best, {0, 0.5f}, {120, 2}, {160, 56}), "0", 40, "ui",
                             Color::white(), TextAnchor::MiddleLeft);

    GameObject& timer = placed(w, "GameModeTimer", hud, {0.5f, 1}, {0, -kMargin}, {300, 112}, Made::Inactive);
    image(timer, "panel_dark", Color{1, 1, 1, 0.9f}, true);
    ui.GameModeTimer = &timer;
    ui.Minutes = &text(placed(w, "Minutes", timer, {0.5f, 0.5f}, {6, 4}, {140, 100}), "01:", 76, "ui", Color::white(),
                       TextAnchor::MiddleRight);
    RectTransform::of(ui.Minutes->gameObject()).pivot = {1, 0.5f};
    ui.Seconds = &text(placed(w, "Seconds", timer, {0.5f, 0.5f}, {8, 4}, {140, 100}), "00", 76, "ui", Color::white(),
                       TextAnchor::MiddleLeft);
    RectTransform::of(ui.Seconds->gameObject()).pivot = {0, 0.5f};

    Button& pause = roundButton(w, hud, "PauseButton", {1, 1}, {-kMargin - 56, -kMargin - 56}, 112, "button_round_orange",
                                "icon_pause");
    pause.onClick.addCall(gm, "PauseGame");

    GameObject& lives = placed(w, "CurrentLivesGO", hud, {1, 1}, {-kMargin - 136, -kMargin - 10}, {282, 92});
    ui.CurrentLivesGO = &lives;
    for (int i = 0; i < 3; ++i) {
        std::string name = "Life" + std::to_string(i);
        GameObject& marker = centred(w, name.c_str(), lives, {0, 0.5f}, {46 + 94.0f * float(i), 0}, {88, 88});
        image(stretched(w, "Mark", marker), "life_x");
        image(stretched(w, "Cross", marker, Made::Inactive), "life_x_lost");
        lifeAnimator(marker);
        ui.Lives.push_back(&marker);
    }
    // Only the pause button takes pointers: a swipe may start anywhere else on the field.
    std::vector<Image*> plates;
    hud.GetComponentsInChildren(plates, true);
    for (Image* img : plates)
        if (!img->gameObject().GetComponent<Button>() && img->gameObject().parent() != &pause.gameObject())
            img->raycastTarget = false;
}

void buildMessages(World& w, GameObject& canvas, UIManager& ui) {
    // Score messages sit at the cut, under everything else.
    GameObject& onFruit = stretched(w, "ScoreOnFruit", canvas);
    ui.ScoreOnFruit = &onFruit;
    GameObject& message = w.createTemplate("FruitCutScoreIndicator");
    RectTransform::of(message).sizeDelta = {300, 120};
    Text& score = text(stretched(w, "Text", message), "+1", 76, "ui", Color::white(), TextAnchor::MiddleCenter);
    score.outline.distance = {5, -5};  // a heavy edge: readable over every background
    score.shadow.distance = {0, -7};
    score.shadow.color = Color{0, 0, 0, 0.6f};
    // A near-black outline: the red "-10" keeps 3:1 against it also as protanopes see red (darker).
    score.outline.color = Color{0.03f, 0.015f, 0.005f, 1};
    scoreMessageAnimator(message);
    ui.FruitCutScoreIndicator = &message;

    // The mode titles that stand over the mode fruits: a spinning ring and the mode's name.
    GameObject& titles = stretched(w, "GameModeTitlesParent", canvas, Made::Inactive);
    titles.AddComponent<CanvasGroup>().blocksRaycasts = false;
    ui.GameModeTitlesParent = &titles;
    const char* names[] = {"Classic", "Arcade", "Zen"};
    for (const char* name : names) {
        GameObject& title = centred(w, name, titles, {0.5f, 0.5f}, {0, 0}, {240, 240}, Made::Inactive);
        GameObject& ring = stretched(w, "Ring", title);
        image(ring, "mode_ring", Color{1, 1, 1, 0.9f}).raycastTarget = false;
        ring.AddComponent<RotationUpdate>().RotationSpeed = 60;
        // The name beside its ring, not above it: the fruits hang close one over another (at 21:9 a
        // name above would overlap the ring over it and leave the top of the screen).
        text(centred(w, "Name", title, {1, 0.5f}, {12 + 170, 0}, {340, 90}), name, 64, "title", kGold, TextAnchor::MiddleLeft)
            .outline.distance = {4, -4};
        ui.GameModeTitles.push_back(&title);
    }

    // The combo badge, the special-fruit banner and the large titles: pictures, no pointers.
    GameObject& combo = centred(w, "FruitComboParent", canvas, {0.5f, 0.5f}, {420, 190}, {620, 192}, Made::Inactive);
    ui.FruitCutCombo = &image(stretched(w, "FruitCutCombo", combo), "combo_3");
    ui.FruitCutCombo->raycastTarget = false;
    comboAnimator(combo);
    ui.FruitComboParent = &combo;
    for (const char* n : {"combo_3", "combo_4", "combo_5"}) ui.ComboNumbers.push_back(sprite(n));

    GameObject& banner = centred(w, "SpecialFruitNameParent", canvas, {0.5f, 0.5f}, {0, 150}, {600, 180}, Made::Inactive);
    ui.SpecialFruitName = &image(stretched(w, "SpecialFruitName", banner), "title_freeze");
    ui.SpecialFruitName->raycastTarget = false;
    ui.SpecialFruitNames = {sprite("title_freeze"), sprite("title_frenzy")};
    ui.SpecialModeFruitAnim = &bannerAnimator(banner);
    ui.SpecialFruitNameParent = &banner;

    GameObject& large = stretched(w, "GameModeTitle", canvas);
    ui.GameModeTitle = &large;
    struct Big {
        const char* name;
        const char* picture;
    } bigs[] = {{"start", "title_start"}, {"continue", "title_continue"}, {"gameOver", "title_game_over"}};
    for (const Big& b : bigs) {
        GameObject& t = centred(w, b.name, large, {0.5f, 0.5f}, {0, 60}, {820, 240}, Made::Inactive);
        image(t, b.picture).raycastTarget = false;
    }
}

// [SECTION] screens

void buildStartScreen(World& w, GameObject& canvas, UIManager& ui, GameManager& gm) {
    GameObject& start = stretched(w, "GameStartUI", canvas, Made::Inactive);
    ui.GameStartUI = &start;

    // Both animated groups rest at a scale of 10: their contents are laid out in tenths.
    GameObject& title = centred(w, "GameTitle", start, {0.5f, 0.5f}, {0, 250}, {66, 30});
    title.transform().localScale = {10, 10};
    title.transform().localRotation = 3;
    image(title, "logo").raycastTarget = false;
    {
        // The idle motion: a shine over the logo, the start fruit's sway (aside ids, see World).
        World::AsideIds aside(w);
        GameObject& shine = centred(w, "Shine", title, {0.5f, 0.5f}, {0, 1}, {20, 34});
        Image& light = image(shine, "glow", Color{1, 0.97f, 0.85f, 0});
        light.raycastTarget = false;
        light.additive = true;
        StartScreenIdle& idle = shine.AddComponent<StartScreenIdle>();
        idle.shine = &light;
        idle.logoHalfWidth = 28;
    }

    // The menu covers a tenth of the screen each way, so at its scale of 10 its corners are the
    // screen's: the buttons sit along the bottom edge whatever the aspect.
    GameObject& menu = node(w, "StartMenuOptions", start);
    RectTransform& m = RectTransform::of(menu);
    m.anchorMin = {0.45f, 0.45f};
    m.anchorMax = {0.55f, 0.55f};
    m.sizeDelta = {0, 0};
    menu.transform().localScale = {10, 10};

    Text& hint = text(centred(w, "StartHint", menu, {0.5f, 0.5f}, {0, -19}, {80, 8}), "Slice the fruit to play", 5,
                      "title", Color::white(), TextAnchor::MiddleCenter);
    hint.outline.distance = {0.3f, -0.3f};
    hint.shadow.distance = {0, -0.5f};

    GameObject& coins = placed(w, "CoinsPanel", menu, {0, 1}, {4, -4}, {26, 9});
    image(coins, "panel_dark", Color{1, 1, 1, 0.85f});
    coins.GetComponent<Image>()->preserveAspect = false;
    image(centred(w, "Coin", coins, {0, 0.5f}, {5, 0}, {6.4f, 6.4f}), "coin");
    ui.userCoins = &text(placed(w, "userCoins", coins, {0, 0.5f}, {10, 0.2f}, {15, 8}), "0", 5, "ui", kGold,
                         TextAnchor::MiddleLeft);
    ui.userCoins->outline.distance = {0.3f, -0.3f};
    ui.userCoins->shadow.enabled = false;

    // Mute: on means muted; the red "Muted" face covers the blue one while it is on.
    GameObject& mute = centred(w, "MuteToggle", menu, {1, 0}, {-9, 9}, {10, 10});
    Image& face = image(mute, "button_round_blue");
    image(centred(w, "Icon", mute, {0.5f, 0.5f}, {0, 0.4f}, {5.2f, 5.2f}), "icon_sound_on");
    GameObject& muted = stretched(w, "Muted", mute);
    image(muted, "button_round_red");
    image(centred(w, "Icon", muted, {0.5f, 0.5f}, {0, 0.4f}, {5.2f, 5.2f}), "icon_sound_off");
    Toggle& toggle = mute.AddComponent<Toggle>();
    toggle.targetGraphic = &face;
    toggle.graphic = &muted;
    toggle.SetIsOnWithoutNotify(false);
    toggle.onValueChanged.addCall(gm, "MuteAllSound");
    gm.MuteToggle = &toggle;

    // The game service's leaderboards, or a popup while the player is not signed in.
    Button& leaderboard =
        roundButton(w, menu, "LeaderboardButton", {1, 0}, {-21, 9}, 10, "button_round_blue", "icon_leaderboard");
    leaderboard.onClick.add([] {
        if (PlayConsoleManager::instance) PlayConsoleManager::instance->ShowLeaderboard();
    });

    Button& exit = roundButton(w, menu, "ExitButton", {0, 0}, {9, 9}, 10, "button_round_red", "icon_exit");
    exit.onClick.add([&ui] { ui.ShowPopUp(true, "Are you sure you want to exit?"); });
    // Full screen, where the window can switch: the start screen's own button, so nothing of the
    // page lies over the game's controls.
    if (w.platform->window && w.platform->window->canToggleFullscreen()) {
        Window* window = w.platform->window;
        Button& full = roundButton(w, menu, "FullscreenButton", {1, 1}, {-9, -9}, 10, "button_round_blue", "icon_fullscreen");
        full.onClick.add([window] { window->toggleFullscreen(); });
    }
    // A page has no exit of its own: the browser's tab is closed instead.
    if (!w.platform->settings.getBool("appCanQuit")) exit.gameObject().SetActive(false);
}

void buildPauseScreen(World& w, GameObject& canvas, UIManager& ui, GameManager& gm) {
    GameObject& panel =
        panelScreen(w, canvas, "GamePauseUI", "PausePanel",
                    {.title = "Paused", .dim = 0.55f, .size = {860, 640}, .headerAt = {0, -30}, .header = {700, 130}});
    GameObject& pause = *panel.parent();
    ui.GamePauseUI = &pause;
    text(placed(w, "ScoreLabel", panel, {0.5f, 1}, {0, -170}, {600, 56}), "Score", 40, "ui", kBrown,
         TextAnchor::MiddleCenter, kPlainText);
    ui.PAUSE_MENU_SCORE = &text(placed(w, "PAUSE_MENU_SCORE", panel, {0.5f, 1}, {0, -222}, {600, 110}), "0", 96, "ui",
                                kGold, TextAnchor::MiddleCenter);

    GameObject& buttons = placed(w, "PauseMenuButtons", panel, {0.5f, 0}, {0, 60}, {780, 130});
    CanvasGroup& group = buttons.AddComponent<CanvasGroup>();
    group.interactable = false;  // only while the menu is up
    ui.PauseMenuButtons = &group;
    Button& resume = button(w, buttons, "ResumeButton", {0.5f, 0.5f}, {-260, 0}, {250, 116}, "button_green", "icon_play", "Resume");
    resume.onClick.addCall(gm, "resumeClick");
    resume.onClick.addCall(gm, "ResumeGame");
    Button& restart = button(w, buttons, "RestartButton", {0.5f, 0.5f}, {0, 0}, {250, 116}, "button_orange", "icon_retry", "Restart");
    restart.onClick.addCall(gm, "RestartGame");
    restart.onClick.addCall(gm, "PlayAgain");
    Button& home = button(w, buttons, "HomeButton", {0.5f, 0.5f}, {260, 0}, {250, 116}, "button_blue", "icon_home", "Home");
    home.onClick.addCall(gm, "ExitGameToHome");
}

void buildContinueScreen(World& w, GameObject& canvas, UIManager& ui, GameManager& gm) {
    GameObject& panel = panelScreen(
        w, canvas, "ContinueGameUI", "ContinuePanel",
        {.title = "Continue?", .dim = 0.6f, .size = {820, 660}, .headerAt = {0, -30}, .header = {700, 130}});
    GameObject& screen = *panel.parent();
    ui.ContinueGameUI = &screen;

    GameObject& countdown = centred(w, "Countdown", panel, {0.5f, 0.5f}, {0, 40}, {230, 230});
    GameObject& ring = stretched(w, "Ring", countdown);
    image(ring, "mode_ring", Color{1, 0.75f, 0.3f, 1}).raycastTarget = false;
    ring.AddComponent<RotationUpdate>().RotationSpeed = 120;
    ui.continueTimerText = &text(stretched(w, "continueTimerText", countdown), "05", 110, "ui", kGold,
                                 TextAnchor::MiddleCenter);

    Button& yes = button(w, panel, "ContinueButton", {0.5f, 0}, {-180, 110}, {330, 120}, "button_green", "icon_play", "Continue");
    yes.onClick.addCall(gm, "ContinueGame");
    Button& no = button(w, panel, "NoThanksButton", {0.5f, 0}, {180, 110}, {330, 120}, "button_red", nullptr, "No thanks");
    no.onClick.addCall(gm, "DidNotContinue");
    ui.ContinueGameAnim = &continueAnimator(screen);
}

void buildGameOverScreen(World& w, GameObject& canvas, UIManager& ui, GameManager& gm) {
    GameObject& panel = panelScreen(
        w, canvas, "GameOverUI", "GameOverPanel",
        {.title = "Game Over", .dim = 0.45f, .size = {900, 860}, .headerAt = {0, -26}, .header = {760, 130}});
    GameObject& screen = *panel.parent();
    ui.GameOverUI = &screen;
    text(placed(w, "ScoreLabel", panel, {0.5f, 1}, {0, -160}, {600, 50}), "Score", 40, "ui", kBrown,
         TextAnchor::MiddleCenter, kPlainText);
    ui.Final_Score_Text = &text(placed(w, "Final_Score_Text", panel, {0.5f, 1}, {0, -205}, {600, 130}), "0", 120, "ui",
                                kGold, TextAnchor::MiddleCenter);

    // The sticker sits within the panel's rim, wobble included, clear of a score of four digits.
    GameObject& best = centred(w, "NewHighScoreTitle", panel, {1, 1}, {-185, -215}, {300, 100});
    image(best, "title_new_best").raycastTarget = false;
    ui.NewHighScoreTitle = &best;

    GameObject& rows = placed(w, "GameOverDetailsParent", panel, {0.5f, 1}, {0, -350}, {660, 230});
    VerticalLayoutGroup& column = rows.AddComponent<VerticalLayoutGroup>();
    column.spacing = 10;
    column.childControlWidth = true;
    column.childAlignment = TextAnchor::UpperCenter;
    ui.GameOverDetailsParent = &RectTransform::of(rows);

    // One statistics row: its own label the name, child "Image" the mark, child 1 the value.
    GameObject& row = w.createTemplate("gameOverDetailsPref");
    RectTransform::of(row).sizeDelta = {660, 64};
    text(row, "", 44, "ui", kBrown, TextAnchor::MiddleLeft, kPlainText);
    GameObject& mark = centred(w, "Image", row, {1, 0.5f}, {-170, 0}, {40, 40});
    image(mark, "icon_blade", Color{0.93f, 0.6f, 0.1f, 1});  // the blade that cut them, not an error's cross
    text(placed(w, "Value", row, {1, 0.5f}, {-140, 0}, {140, 60}), "0", 48, "ui", kBrown, TextAnchor::MiddleRight, kPlainText);
    RectTransform::of(*row.child(1)).pivot = {0, 0.5f};
    ui.gameOverDetailsPref = &row;

    Button& again = button(w, panel, "PlayAgainButton", {0.5f, 0}, {-190, 100}, {350, 124}, "button_green", "icon_retry", "Play again");
    again.onClick.addCall(gm, "PlayAgain");
    Button& home = button(w, panel, "HomeButton", {0.5f, 0}, {190, 100}, {350, 124}, "button_blue", "icon_home", "Home");
    home.onClick.addCall(gm, "ExitGameToHome");

    // The celebration: stars bursting around the panel's top (a world effect, under the interface).
    GameObject& fx = w.create("newHighScoreEffect");
    fx.transform().setPosition({0, 3.2f});
    ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
    ps.main.playOnAwake = false;
    ps.main.looping = false;
    ps.main.duration = 1.0f;
    ps.main.startLifetime = {0.8f, 1.4f};
    ps.main.startSpeed = {3, 7};
    ps.main.startSize = {0.25f, 0.6f};
    ps.main.startAngularVelocity = {-180, 180};
    ps.main.startColor = ParticleSystem::StartColor(Color{1, 0.9f, 0.3f, 1}, Color{1, 0.5f, 0.8f, 1});
    ps.main.gravityModifier = 0.4f;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.main.useUnscaledTime = true;
    ps.main.maxParticles = 120;
    ps.emission.rateOverTime = 0;
    ps.emission.setBurst(0, {0, 60});
    ps.emission.setBurst(1, {0.35f, 40});
    ps.shape.type = ParticleSystem::ShapeType::Circle;
    ps.shape.radius = 1.5f;
    ps.renderer.sprite = sprite("particle_spark");
    ps.renderer.blend = BlendMode::Additive;
    ps.renderer.sortingOrder = 60;
    ui.newHighScoreEffect = &ps;
}

void buildPopUp(World& w, GameObject& canvas, UIManager& ui) {
    GameObject& layer = stretched(w, "PopUpLayer", canvas, Made::Inactive);
    ui.PopUpBack = &dim(w, layer, 0, "PopUpBack");
    // The panel rests at a scale of 1.4 once open; it is laid out at 1/1.4 of its shown size.
    GameObject& popUp = centred(w, "PopUp", layer, {0.5f, 0.5f}, {0, 0}, {620, 400});
    popUp.transform().localScale = {0, 0};
    image(popUp, "panel", Color::white(), true);
    ui.PopUp = &RectTransform::of(popUp);
    Text& message = text(centred(w, "PopUpText", popUp, {0.5f, 0.5f}, {0, 24}, {530, 250}), "", 32, "ui", kBrown,
                         TextAnchor::MiddleCenter, kPlainText);
    ui.PopUpText = &message;
    Button& close = roundButton(w, popUp, "CloseButton", {1, 1}, {-30, -30}, 76, "button_round_red", "icon_close");
    close.onClick.addCall(ui, "ClosePopUp");
    GameObject& options = placed(w, "PopUpButtons", popUp, {0.5f, 0}, {0, 34}, {520, 100});
    ui.PopUpButtons = &options;
    Button& yes = button(w, options, "YesButton", {0.5f, 0.5f}, {-130, 0}, {220, 90}, "button_green", nullptr, "Yes");
    yes.onClick.addCall(ui, "ExitGame");
    Button& no = button(w, options, "NoButton", {0.5f, 0.5f}, {130, 0}, {220, 90}, "button_red", nullptr, "No");
    no.onClick.addCall(ui, "ClosePopUp");
    for (Button* b : {&yes, &no}) b->gameObject().find("Label")->GetComponent<Text>()->fontSize = 40;
}

/// A line at the top of the screen while the record cannot be saved: over the screens, under the
/// popup, catching no pointers.
void buildSaveProblem(World& w, GameObject& canvas, UIManager& ui) {
    World::AsideIds aside(w);  // the other objects keep their ids (recorded games name them)
    GameObject& line = centred(w, "SaveProblem", canvas, {0.5f, 1}, {0, -56}, {1240, 72}, Made::Inactive);
    Image& back = image(line, "white", Color{0.03f, 0.02f, 0.08f, 0.72f});
    back.raycastTarget = false;
    ui.SaveProblem = &line;
    ui.SaveProblemText = &label(w, line, "SaveProblemText", "", 32, "ui", kCream);
}

void buildLoadingScreen(World& w, GameObject& canvas, UIManager& ui) {
    GameObject& loading = stretched(w, "LoadingScreen", canvas);
    loading.AddComponent<LoadingScript>();
    Image& back = loading.AddComponent<Image>();
    back.sprite = sprite("white");
    back.color = Color{0.1f, 0.07f, 0.16f, 1};
    image(centred(w, "Logo", loading, {0.5f, 0.5f}, {0, 80}, {640, 300}), "logo");
    text(centred(w, "LoadingText", loading, {0.5f, 0.5f}, {0, -150}, {600, 80}), "Loading", 56, "title", kCream,
         TextAnchor::MiddleCenter);
    ui.LoadingScreen = &loading;
}

// [SECTION] settings  [SECTION] account (the restore screen, 1480 × 900 for its keyboard)

/// A row of the settings panel: its caption at the left, its controls at the right.
GameObject& settingsRow(World& w, GameObject& panel, const char* name, int index, const char* caption) {
    GameObject& row = placed(w, name, panel, {0.5f, 1}, {0, -165 - 97.0f * float(index)}, {780, 96});
    text(placed(w, "Label", row, {0, 0.5f}, {0, 0}, {400, 90}), caption, 46, "ui", kBrown, TextAnchor::MiddleLeft, kPlainText);
    return row;
}

/// A volume row: quieter, a filled bar with the level in per cent, louder.
void volumeRow(World& w, GameObject& row, Text*& value, Image*& level, std::function<void()> down,
               std::function<void()> up) {
    Button& less = button(w, row, "Down", {0, 0.5f}, {405, 0}, {84, 84}, "button_orange", nullptr, "-");
    less.onClick.add(std::move(down));
    less.gameObject().find("Label")->GetComponent<Text>()->fontSize = 72;
    GameObject& bar = centred(w, "Level", row, {0, 0.5f}, {560, 0}, {200, 44});
    image(bar, "panel_dark", Color::white(), true);
    Image& fill = image(stretched(w, "Fill", bar), "white", kGold);
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    level = &fill;
    value = &text(centred(w, "Value", bar, {0.5f, 0.5f}, {0, 2}, {200, 44}), "100%", 32, "ui", Color::white(),
                  TextAnchor::MiddleCenter);
    Button& more = button(w, row, "Up", {0, 0.5f}, {715, 0}, {84, 84}, "button_orange", nullptr, "+");
    more.onClick.add(std::move(up));
    more.gameObject().find("Label")->GetComponent<Text>()->fontSize = 72;
}

/// An on/off switch at the right of a row: red "Off" at rest, the green "On" face over it when on.
Toggle& switchToggle(World& w, GameObject& row, std::function<void(bool)> changed) {
    GameObject& sw = centred(w, "Switch", row, {1, 0.5f}, {-95, 0}, {190, 84});
    Image& face = image(sw, "button_red", Color::white(), true);
    label(w, sw, "Label", "Off", 40, "title", Color::white());
    GameObject& on = stretched(w, "On", sw);
    image(on, "button_green", Color::white(), true);
    label(w, on, "Label", "On", 40, "title", Color::white());
    Toggle& t = sw.AddComponent<Toggle>();
    t.targetGraphic = &face;
    t.graphic = &on;
    t.SetIsOnWithoutNotify(false);
    t.onValueChanged.add(std::move(changed));
    return t;
}

}  // namespace

SettingsManager& buildSettingsObjects(World& w, GameManager& gm, UIManager& ui) {
    World::AsideIds aside(w);
    GameObject& canvas = *w.findPath("Canvas");
    SettingsManager& sm = w.create("SettingsManager").AddComponent<SettingsManager>();

    GameObject& panel = panelScreen(
        w, canvas, "SettingsUI", "SettingsPanel",
        {.title = "Settings", .dim = 0.6f, .size = {900, 860}, .headerAt = {0, -26}, .header = {700, 130}}, true);
    GameObject& screen = *panel.parent();
    sm.SettingsUI = &screen;
    roundButton(w, panel, "CloseButton", {1, 1}, {-62, -62}, 92, "button_round_red", "icon_close")
        .onClick.add([&sm] { sm.CloseSettings(); });

    volumeRow(w, settingsRow(w, panel, "Music", 0, "Music"), sm.MusicValue, sm.MusicLevel, [&sm] { sm.MusicDown(); },
              [&sm] { sm.MusicUp(); });
    volumeRow(w, settingsRow(w, panel, "Effects", 1, "Effects"), sm.EffectsValue, sm.EffectsLevel,
              [&sm] { sm.EffectsDown(); }, [&sm] { sm.EffectsUp(); });
    sm.VibrationToggle = &switchToggle(w, settingsRow(w, panel, "Vibration", 2, "Vibration"),
                                       [&sm](bool on) { sm.setVibration(on); });
    sm.ReducedMotionToggle = &switchToggle(w, settingsRow(w, panel, "ReducedMotion", 3, "Reduced motion"),
                                           [&sm](bool on) { sm.setReducedMotion(on); });
    sm.LargerTextToggle = &switchToggle(w, settingsRow(w, panel, "LargerText", 4, "Larger text"),
                                        [&sm](bool on) { sm.setLargerText(on); });
    // The language: a button showing the one in use, by its own name; a press takes the next.
    GameObject& language = settingsRow(w, panel, "Language", 5, "Language");
    Button& next = button(w, language, "Next", {1, 0.5f}, {-150, 0}, {300, 84}, "button_blue", nullptr, "English");
    next.onClick.add([&sm] { sm.nextLanguage(); });
    sm.LanguageValue = next.gameObject().find("Label")->GetComponent<Text>();
    sm.LanguageValue->fontSize = 40;
    // The account on the game server: a new recovery code, shown once; the restore screen.
    GameObject& account = settingsRow(w, panel, "Account", 6, "Account");
    Button& code = button(w, account, "RecoveryCode", {1, 0.5f}, {-420, 0}, {220, 84}, "button_blue", nullptr, "Code");
    code.onClick.add([] {
        if (AccountPanel::instance) AccountPanel::instance->ShowRecoveryCode();
    });
    Button& restore = button(w, account, "Restore", {1, 0.5f}, {-150, 0}, {300, 84}, "button_orange", nullptr, "Restore");
    restore.onClick.add([] {
        if (AccountPanel::instance) AccountPanel::instance->OpenRestore();
    });
    for (Button* b : {&code, &restore}) b->gameObject().find("Label")->GetComponent<Text>()->fontSize = 40;

    // The ways in: a round button beside the start screen's others, one at the pause menu's corner.
    if (GameObject* menu = ui.GameStartUI ? ui.GameStartUI->find("StartMenuOptions") : nullptr)
        roundButton(w, *menu, "SettingsButton", {1, 0}, {-33, 9}, 10, "button_round_blue", "icon_settings")
            .onClick.add([&sm] { sm.OpenSettings(); });
    if (GameObject* pausePanel = ui.GamePauseUI ? ui.GamePauseUI->find("PausePanel") : nullptr)
        roundButton(w, *pausePanel, "SettingsButton", {1, 1}, {-66, -66}, 100, "button_round_blue", "icon_settings")
            .onClick.add([&sm] { sm.OpenSettings(); });

    // The start screen's mute is a setting too: kept for the next launch.
    if (gm.MuteToggle) gm.MuteToggle->onValueChanged.add([&sm](bool) { sm.muteChanged(); });
    sm.MuteToggle = gm.MuteToggle;
    return sm;
}

AccountPanel& buildAccountObjects(World& w, UIManager& ui) {
    World::AsideIds aside(w);
    GameObject& canvas = *w.findPath("Canvas");
    AccountPanel& ap = w.create("AccountPanel").AddComponent<AccountPanel>();

    // The start screen's offer, at the bottom between its corner buttons.
    if (ui.GameStartUI) {
        Button& offer = button(w, *ui.GameStartUI, "RestoreButton", {0.5f, 0}, {0, 80}, {520, 100}, "button_orange",
                               nullptr, "Restore a player");
        offer.gameObject().find("Label")->GetComponent<Text>()->fontSize = 44;
        offer.onClick.add([&ap] { ap.OpenRestore(); });
        offer.gameObject().SetActive(false);
        ap.RestoreButton = &offer.gameObject();
        ap.StartMenu = ui.GameStartUI->find("StartMenuOptions");
    }

    // The screen: over the settings, under the popup. It fits a 21:9 screen's 940 units of height.
    GameObject& panel = panelScreen(w, canvas, "RestoreUI", "RestorePanel",
                                    {.title = "Restore a player",
                                     .dim = 0.7f,
                                     .size = {1480, 900},
                                     .headerAt = {0, -20},
                                     .header = {1100, 110},
                                     .titleSize = 80},
                                    true);
    GameObject& screen = *panel.parent();
    ap.RestoreUI = &screen;
    roundButton(w, panel, "CloseButton", {1, 1}, {-62, -62}, 92, "button_round_red", "icon_close")
        .onClick.add([&ap] { ap.CloseRestore(); });
    text(placed(w, "Help", panel, {0.5f, 1}, {0, -122}, {1300, 46}), "Your display name and the recovery code you wrote down",
         34, "ui", kBrown, TextAnchor::MiddleCenter, kPlainText);

    // The two fields: a press chooses the one the keys go to (a gold frame round it).
    auto field = [&](const char* name, const char* caption, float x, int index, Text*& value, GameObject*& frame) {
        GameObject& box = centred(w, name, panel, {0.5f, 1}, {x, -250}, {660, 96});
        Image& face = image(box, "panel_dark", Color::white(), true);
        Button& b = box.AddComponent<Button>();
        b.targetGraphic = &face;
        b.onClick.add([&ap, index] { ap.selectField(index); });
        text(placed(w, "Caption", box, {0, 1}, {0, 46}, {660, 44}), caption, 32, "ui", kBrown, TextAnchor::MiddleLeft, kPlainText);
        value = &text(placed(w, "Value", box, {0, 0.5f}, {24, 2}, {612, 80}), "", 44, "ui", Color::white(),
                      TextAnchor::MiddleLeft);
        GameObject& f = stretched(w, "Frame", box);
        struct Bar {
            const char* name;
            Vec2 anchor, pos, size;
        } bars[] = {{"Top", {0.5f, 1}, {0, -3}, {660, 6}}, {"Bottom", {0.5f, 0}, {0, 3}, {660, 6}},
                    {"Left", {0, 0.5f}, {3, 0}, {6, 96}}, {"Right", {1, 0.5f}, {-3, 0}, {6, 96}}};
        for (const Bar& bar : bars) {
            Image& line = image(centred(w, bar.name, f, bar.anchor, bar.pos, bar.size), "white", kGold);
            line.preserveAspect = false;
            line.raycastTarget = false;
        }
        frame = &f;
    };
    field("NameField", "Name", -345, 0, ap.NameValue, ap.NameFrame);
    field("CodeField", "Recovery code", 345, 1, ap.CodeValue, ap.CodeFrame);
    ap.Status = &text(placed(w, "Status", panel, {0.5f, 1}, {0, -318}, {1300, 48}), "", 32, "ui", kBrown,
                      TextAnchor::MiddleCenter, kPlainText);

    // The game's own keyboard, for touch and for the arrows and Enter alike.
    GameObject& keys = placed(w, "Keys", panel, {0.5f, 1}, {0, -372}, {1300, 480});
    const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM_"};
    for (int r = 0; r < 4; ++r) {
        std::string row = rows[r];
        float left = -61.0f * float(row.size() - 1);
        for (size_t i = 0; i < row.size(); ++i) {
            char c = row[i];
            std::string name(1, c);
            Button& key = button(w, keys, name.c_str(), {0.5f, 1}, {left + 122.0f * float(i), -44 - 94.0f * float(r)},
                                 {112, 84}, "button_blue", nullptr, name.c_str());
            Text* label = key.gameObject().find("Label")->GetComponent<Text>();
            label->fontSize = 44;
            if (std::isalpha(static_cast<unsigned char>(c))) ap.LetterKeys.push_back(label);
            key.onClick.add([&ap, label] { ap.type(label->text.empty() ? ' ' : label->text[0]); });
        }
    }
    Button& shift = button(w, keys, "Shift", {0.5f, 1}, {-520, -420}, {240, 84}, "button_blue", nullptr, "abc");
    shift.onClick.add([&ap] { ap.shift(); });
    ap.ShiftLabel = shift.gameObject().find("Label")->GetComponent<Text>();
    Button& space = button(w, keys, "Space", {0.5f, 1}, {-210, -420}, {340, 84}, "button_blue", nullptr, "Space");
    space.onClick.add([&ap] { ap.type(' '); });
    Button& erase = button(w, keys, "Delete", {0.5f, 1}, {110, -420}, {260, 84}, "button_red", nullptr, "Delete");
    erase.onClick.add([&ap] { ap.erase(); });
    Button& go = button(w, keys, "RestoreButton", {0.5f, 1}, {450, -420}, {380, 84}, "button_green", nullptr, "Restore");
    go.onClick.add([&ap] { ap.submit(); });
    for (Button* b : {&shift, &space, &erase, &go}) b->gameObject().find("Label")->GetComponent<Text>()->fontSize = 44;
    return ap;
}

LeaderboardScreen& buildLeaderboardObjects(World& w, UIManager& ui) {
    World::AsideIds aside(w);
    GameObject& canvas = *w.findPath("Canvas");
    LeaderboardScreen& lb = w.create("LeaderboardScreen").AddComponent<LeaderboardScreen>();

    // 1200 × 860 fits the shortest canvas (21:9, about 943 units tall) and the narrowest (4:3, 1663).
    GameObject& panel = panelScreen(w, canvas, "LeaderboardUI", "LeaderboardPanel",
                                    {.title = "Leaderboards",
                                     .dim = 0.6f,
                                     .size = {1200, 860},
                                     .headerAt = {0, -22},
                                     .header = {800, 120},
                                     .titleSize = 84},
                                    true);
    GameObject& screen = *panel.parent();
    lb.BoardUI = &screen;
    roundButton(w, panel, "CloseButton", {1, 1}, {-62, -62}, 92, "button_round_red", "icon_close").onClick.add([&lb] {
        lb.CloseBoards();
    });

    // The tabs: the board at the left, the period at the right; the chosen one is bright and cannot
    // be pressed, the others dimmed.
    auto tab = [&w, &panel](const char* name, float x, const char* caption) -> Button& {
        Button& b = button(w, panel, name, {0.5f, 1}, {x, -185}, {250, 88}, "button_blue", nullptr, caption);
        b.colors.normalColor = Color{0.4f, 0.43f, 0.56f, 1};
        b.colors.disabledColor = Color::white();
        b.gameObject().find("Label")->GetComponent<Text>()->fontSize = 40;
        return b;
    };
    lb.BoardTabs = {&tab("ClassicTab", -415, "Classic"), &tab("ArcadeTab", -155, "Arcade")};
    lb.PeriodTabs = {&tab("TodayTab", 155, "Today"), &tab("AllTimeTab", 415, "All time")};
    for (int i = 0; i < 2; ++i) {
        lb.BoardTabs[size_t(i)]->onClick.add([&lb, i] { lb.ChooseBoard(i); });
        lb.PeriodTabs[size_t(i)]->onClick.add([&lb, i] { lb.ChoosePeriod(i); });
    }

    // The rows: rank, name, score and, for a kept game, a round button that plays it.
    constexpr float kRowStep = 47;
    GameObject& list = placed(w, "Rows", panel, {0.5f, 1}, {0, -245}, {1080, kRowStep * LeaderboardScreen::kRows});
    for (int i = 0; i < LeaderboardScreen::kRows; ++i) {
        std::string name = "Row " + std::to_string(i);
        GameObject& row = placed(w, name.c_str(), list, {0.5f, 1}, {0, -kRowStep * float(i)}, {1080, 44}, Made::Inactive);
        LeaderboardScreen::Row r;
        r.root = &row;
        r.back = &image(row, "panel_white", Color{1, 1, 1, 0.16f}, true);
        r.back->raycastTarget = false;
        r.rank = &text(placed(w, "Rank", row, {0, 0.5f}, {10, 0}, {110, 44}), "", 32, "ui", kBrown,
                       TextAnchor::MiddleRight, kPlainText);
        r.name = &text(placed(w, "Name", row, {0, 0.5f}, {150, 0}, {600, 44}), "", 32, "ui", kBrown,
                       TextAnchor::MiddleLeft, kPlainText);
        r.score = &text(placed(w, "Score", row, {0, 0.5f}, {760, 0}, {220, 44}), "", 32, "ui", kBrown,
                        TextAnchor::MiddleRight, kPlainText);
        r.watch = &roundButton(w, row, "ReplayButton", {1, 0.5f}, {-34, 0}, 44, "button_round_green", "icon_play");
        r.watch->onClick.add([&lb, i] { lb.Watch(i); });
        lb.Rows.push_back(r);
    }
    GameObject& gap = placed(w, "Gap", list, {0.5f, 1}, {0, 0}, {1080, 44}, Made::Inactive);
    text(gap, "...", 40, "ui", kBrown, TextAnchor::MiddleCenter, kPlainText);
    lb.Gap = &gap;

    lb.Status = &text(placed(w, "Status", panel, {0.5f, 1}, {0, -420}, {1000, 80}), "", 48, "ui", kBrown,
                      TextAnchor::MiddleCenter, kPlainText);
    lb.StatusDetail = &text(placed(w, "StatusDetail", panel, {0.5f, 1}, {0, -500}, {1000, 70}), "", 30, "ui", kBrown,
                            TextAnchor::MiddleCenter, kPlainText);
    lb.RetryButton =
        &button(w, panel, "RetryButton", {0.5f, 1}, {0, -620}, {360, 110}, "button_orange", "icon_retry", "Try again");
    lb.RetryButton->onClick.add([&lb] { lb.Retry(); });
    lb.RetryButton->gameObject().find("Label")->GetComponent<Text>()->fontSize = 42;
    lb.RetryButton->gameObject().SetActive(false);
    lb.MyRank = &text(placed(w, "MyRank", panel, {0.5f, 0}, {0, 30}, {1000, 50}), "", 36, "ui", kGold,
                      TextAnchor::MiddleCenter);

    // What became of the game's score post, on the game-over screen between its rows and buttons.
    if (GameObject* over = ui.GameOverUI ? ui.GameOverUI->find("GameOverPanel") : nullptr) {
        GameObject& line = placed(w, "ScoreOutcome", *over, {0.5f, 1}, {0, -622}, {820, 64}, Made::Inactive);
        ui.ScoreOutcome = &text(line, "", 38, "ui", kBrown, TextAnchor::MiddleCenter, kPlainText);
    }
    return lb;
}

void buildWatchBanner(World& w, const std::string& title, const std::string& hint) {
    World::AsideIds aside(w);
    GameObject* canvas = w.findPath("Canvas");
    if (!canvas) return;
    for (const char* path : {"Canvas/SafeArea/GeneralGameModeUI/PauseButton", "Canvas/GameOverUI/GameOverPanel/PlayAgainButton",
                             "Canvas/GameOverUI/GameOverPanel/HomeButton"})
        if (GameObject* control = w.findPath(path)) {
            CanvasGroup* group = control->GetComponent<CanvasGroup>();
            (group ? *group : control->AddComponent<CanvasGroup>()).alpha = 0;
        }
    // Between the score and the lives at the top, at the narrowest screen too.
    GameObject& banner = centred(w, "WatchBanner", *canvas, {0.5f, 1}, {0, -76}, {660, 116});
    image(banner, "panel", Color{0.03f, 0.02f, 0.08f, 0.72f}, true).raycastTarget = false;
    // The texts are set as given: they are the watching player's, not the recorded game's language.
    Text& head = text(placed(w, "Title", banner, {0.5f, 1}, {0, -6}, {630, 64}), "", 46, "ui", kGold, TextAnchor::MiddleCenter);
    head.text = title;
    Text& foot = text(placed(w, "Hint", banner, {0.5f, 0}, {0, 6}, {630, 42}), "", 30, "ui", kCream, TextAnchor::MiddleCenter, kPlainText);
    foot.text = hint;
    head.raycastTarget = foot.raycastTarget = false;
}

UIManager& buildInterfaceObjects(World& w, GameManager& gm) {
    GameArt::shared().install(w);
    GameObject& canvas = w.create("Canvas");
    Canvas& c = canvas.AddComponent<Canvas>();
    c.referenceResolution = {1920, 1080};
    c.matchWidthOrHeight = 0.5f;
    UIManager& ui = w.create("UIManager").AddComponent<UIManager>();

    // Back to front.
    buildMessages(w, canvas, ui);
    buildHud(w, canvas, ui, gm);
    // The banner and the combo badge go over the HUD.
    ui.FruitComboParent->setSiblingIndex(int(canvas.childCount()) - 1);
    ui.SpecialFruitNameParent->setSiblingIndex(int(canvas.childCount()) - 1);
    ui.GameModeTitle->setSiblingIndex(int(canvas.childCount()) - 1);
    buildStartScreen(w, canvas, ui, gm);
    buildPauseScreen(w, canvas, ui, gm);
    buildContinueScreen(w, canvas, ui, gm);
    buildGameOverScreen(w, canvas, ui, gm);
    buildLoadingScreen(w, canvas, ui);
    buildSaveProblem(w, canvas, ui);
    buildPopUp(w, canvas, ui);
    {
        // The freeze and frenzy tint: behind everything of the interface, over the field. Aside ids
        // keep every other object's id as it was.
        World::AsideIds aside(w);
        GameObject& tint = stretched(w, "SpecialTint", canvas, Made::Inactive);
        tint.setSiblingIndex(0);
        Image& vignette = image(tint, "vignette");
        vignette.preserveAspect = false;
        vignette.raycastTarget = false;
        w.create("SpecialTintControl").AddComponent<SpecialTint>().vignette = &vignette;
    }
    gm.UIM = &ui;
    return ui;
}

}  // namespace zest

namespace zest {

// [SECTION] the daily challenge

DailyChallenge& buildDailyObjects(World& w, GameManager& gm, UIManager& ui) {
    World::AsideIds aside(w);  // the other objects keep their ids (recorded games name them)
    DailyChallenge& daily = w.create("DailyChallenge").AddComponent<DailyChallenge>();

    // The entry: a card at the start screen's right, the day and the best of the day under its name.
    if (GameObject* menu = ui.GameStartUI ? ui.GameStartUI->find("StartMenuOptions") : nullptr) {
        GameObject& entry = centred(w, "DailyButton", *menu, {1, 0.5f}, {-20, 8}, {32, 22});
        // Drawn whole: at the menu's scale of 10 a sliced face's borders would overlap.
        Image& face = image(entry, "button_green");
        face.preserveAspect = false;
        Button& b = entry.AddComponent<Button>();
        b.targetGraphic = &face;
        b.onClick.add([&daily] { daily.StartDailyChallenge(); });
        Text& title = text(centred(w, "Label", entry, {0.5f, 1}, {0, -6.6f}, {28, 7.5f}), "Daily", 6, "title",
                           Color::white(), TextAnchor::MiddleCenter);
        title.outline.distance = {0.3f, -0.3f};
        title.shadow.distance = {0, -0.5f};
        daily.EntryDate = &text(centred(w, "Date", entry, {0.5f, 0.5f}, {0, -1.8f}, {28, 5}), "", 4, "ui",
                                Color::white(), TextAnchor::MiddleCenter);
        daily.EntryBest = &text(centred(w, "Best", entry, {0.5f, 0}, {0, 5.2f}, {28, 5}), "", 4, "ui", kGold,
                                TextAnchor::MiddleCenter);
        for (Text* t : {daily.EntryDate, daily.EntryBest}) {
            t->outline.distance = {0.25f, -0.25f};
            t->shadow.enabled = false;
        }
        daily.Entry = &entry;
    }

    // The ghost's running score, under the best score in the HUD.
    if (ui.GeneralGameModeUI) {
        GameObject& panel = placed(w, "GhostScore", *ui.GeneralGameModeUI, {0, 1}, {kMargin, -kMargin - 224}, {300, 64});
        image(panel, "panel_dark", Color{1, 1, 1, 0.6f}, true);
        text(placed(w, "Label", panel, {0, 0.5f}, {22, 2}, {130, 56}), "Ghost", 36, "ui", Color{0.8f, 0.9f, 1, 0.85f},
             TextAnchor::MiddleLeft);
        daily.GhostScore = &text(placed(w, "ghostScore", panel, {0, 0.5f}, {150, 2}, {130, 56}), "0", 40, "ui",
                                 Color{1, 1, 1, 0.85f}, TextAnchor::MiddleLeft);
        daily.GhostScorePanel = &panel;
    }

    // The ghost's blade: a faint trail and nothing to cut with (no body, no trigger area).
    GameObject& ghost = w.create("DailyGhost");
    TrailRenderer& trail = ghost.AddComponent<TrailRenderer>();
    trail.time = 0.22f;
    trail.minVertexDistance = 0.04f;
    trail.startWidth = 0.3f;
    trail.endWidth = 0;
    trail.colorGradient = Gradient(Color{0.75f, 0.88f, 1, 0.5f}, Color{0.75f, 0.88f, 1, 0});
    trail.sprite = sprite("trail");
    trail.blend = BlendMode::Additive;
    trail.sortingOrder = play_order::kTrail - 1;  // under the player's own
    daily.GhostBlade = &ghost;

    // The offer to watch the day's best game, at the daily game-over panel's top right.
    if (GameObject* over = ui.GameOverUI ? ui.GameOverUI->find("GameOverPanel") : nullptr) {
        GameObject& offer = placed(w, "WatchBest", *over, {1, 1}, {-20, -20}, {300, 150}, Made::Inactive);
        roundButton(w, offer, "WatchBestButton", {1, 1}, {-52, -52}, 92, "button_round_green", "icon_play")
            .onClick.add([&daily] { daily.WatchDaysBest(); });
        text(placed(w, "Label", offer, {0.5f, 0}, {0, 0}, {300, 44}), "Watch the day's best", 26, "ui", kCream,
             TextAnchor::MiddleRight);
        daily.WatchBest = &offer;
    }
    (void)gm;
    return daily;
}

}  // namespace zest
