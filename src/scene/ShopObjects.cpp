#include "scene/ShopObjects.hpp"

// Layout notes. The panel is 1540 × 860 canvas units, inside the canvas at every aspect from 4:3
// (about 1663 × 1247) to 21:9 (about 2200 × 943). Each page scrolls one row of entries sideways, four
// to a page: a page is exactly the viewport's width, so the paging positions fall on whole entries.
//
// [SECTION] helpers  [SECTION] blades  [SECTION] entries  [SECTION] panel

#include <algorithm>
#include <string>

#include "assets/GameArt.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/render/Gradient.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/core/World.hpp"
#include "play/BladeManager.hpp"
#include "scene/PlayObjects.hpp"
#include "scene/SceneWidgets.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "shop/ItemHolder.hpp"
#include "ui/Texts.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace {

using scene::image;
using scene::kCream;
using scene::kGold;
using scene::Made;
using scene::node;
using scene::placed;
using scene::sprite;
using scene::text;

using art::GameArt;

constexpr Vec2 kPanelSize{1540, 860};
constexpr float kClosedY = -1700;
constexpr float kPerPage = 4;
constexpr float kCellWidth = 295;
constexpr float kSpacing = 30;
constexpr float kViewportWidth = kPerPage * (kCellWidth + kSpacing);  // 1300
constexpr Vec2 kBladeCell{kCellWidth, 430};
constexpr Vec2 kBackgroundCell{kCellWidth, 166};  // 16:9
constexpr int kBackdropOrder = -10;  // the backdrop canvas draws behind the world

constexpr Color kDim{0.03f, 0.02f, 0.08f, 1};
constexpr Color kBoard{0.11f, 0.12f, 0.26f, 1};
// The shop's captions: smaller than the game's, on one line.
constexpr scene::TextLook kShopText{2.5f, 4, false};

// [SECTION] helpers

/// Fills the parent, less `inset` on each side (left, bottom, right, top).
GameObject& inset(World& w, const char* name, GameObject& parent, float l, float b, float r, float t,
                  Made made = Made::Active) {
    GameObject& o = node(w, name, parent, made);
    RectTransform& rt = RectTransform::of(o);
    rt.stretch();
    rt.sizeDelta = {-(l + r), -(b + t)};
    rt.setAnchoredPosition({(l - r) / 2, (b - t) / 2});
    return o;
}

/// A plain rectangle of one colour (the white sprite tinted).
Image& fill(GameObject& o, Color c) {
    Image& img = image(o, "white", c);
    img.preserveAspect = false;
    return img;
}

Button& button(GameObject& o, Image& face) {
    Button& b = o.AddComponent<Button>();
    b.targetGraphic = &face;
    return b;
}

Button& roundButton(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, float side,
                    const char* look, const char* icon, bool mirrored = false) {
    GameObject& o = placed(w, name, parent, anchor, pos, {side, side});
    Image& face = image(o, look);
    GameObject& glyph = placed(w, "Icon", o, {0.5f, 0.5f}, {0, side * 0.04f}, {side * 0.52f, side * 0.52f});
    image(glyph, icon).raycastTarget = false;
    if (mirrored) glyph.transform().localScale = {-1, 1};
    return button(o, face);
}

/// A price label with its coin icon just left of it.
void priceLabel(World& w, GameObject& entry, const char* name, Vec2 anchor, Vec2 pos, int size) {
    GameObject& label = placed(w, name, entry, anchor, pos, {170, 64}, Made::Template);
    text(label, "0", size, "ui", kGold, TextAnchor::MiddleCenter, kShopText);
    GameObject& coin = placed(w, "Coin", label, {0, 0.5f}, {-44, 0}, {50, 50}, Made::Template);
    image(coin, "coin").raycastTarget = false;
}

/// The lock mark (a dark cover with a padlock) and the selection mark (a glowing frame with a tick).
/// On a card the cover is rounded to lie inside the card's rim; on a picture it covers it all.
void marks(World& w, GameObject& entry, bool card) {
    const Color cover{kDim.r, kDim.g, kDim.b, 0.55f};
    const float edge = card ? 3 : 0;
    GameObject& locked = inset(w, "DisabledBg", entry, edge, edge, edge, edge, Made::Template);
    Image& shade = card ? image(locked, "panel_white", cover, true) : fill(locked, cover);
    shade.raycastTarget = false;
    GameObject& lock = placed(w, "Lock", locked, {0.5f, 0.5f}, {0, 10}, {110, 110}, Made::Template);
    image(lock, "item_locked").raycastTarget = false;

    GameObject& selected = inset(w, "SelectedBg", entry, -10, -10, -10, -10, Made::Template);
    image(selected, "item_selected", Color::white(), true).raycastTarget = false;
    selected.SetActive(false);
    GameObject& tick = placed(w, "Check", selected, {1, 1}, {-8, -8}, {60, 60}, Made::Template);
    image(tick, "icon_check", Color{0.5f, 1, 0.45f, 1}).raycastTarget = false;
}

// [SECTION] blades

/// One blade's trail effect: the trail in the blade's colours with a glow at its head.
GameObject& bladeEffect(World& w, const art::BladeArt& look) {
    GameObject& t = w.createTemplate(look.name);
    // Two strips on the one object: a wide glow in the blade's own colour, and over it a bright
    // core, white-hot at the finger, through the head colour to the tail. Both taper smoothly and
    // fade out; points every 2 hundredths of a unit keep the curve round at 60 fps.
    LinearCurve taper;
    taper.add(0.2f, 0.9f);
    taper.add(0.65f, 0.4f);
    taper.add(1, 0);
    auto strip = [&](float width, float seconds, Gradient colours, int order) {
        auto& trail = t.AddComponent<TrailRenderer>();
        trail.time = seconds;
        trail.minVertexDistance = 0.02f;
        trail.startWidth = width;
        trail.endWidth = 0;
        trail.widthCurve = taper;
        trail.colorGradient = colours;
        trail.sprite = sprite("trail");
        trail.blend = BlendMode::Additive;
        trail.sortingOrder = order;
    };
    const Color glowColour{look.glow.r, look.glow.g, look.glow.b, 1};
    strip(1.25f, 0.26f,
          Gradient({{0, glowColour}, {0.4f, Color{look.glow.r, look.glow.g, look.glow.b, 0.7f}},
                    {1, Color{look.glow.r, look.glow.g, look.glow.b, 0}}}),
          play_order::kTrail);
    strip(0.5f, 0.24f,
          Gradient({{0, Color::white()}, {0.22f, look.head}, {0.6f, Color{look.tail.r, look.tail.g, look.tail.b, 0.85f}},
                    {1, Color{look.tail.r, look.tail.g, look.tail.b, 0}}}),
          play_order::kTrail + 1);
    GameObject& glow = w.createTemplate("Glow", &t);
    glow.transform().localScale = {1.0f, 1.0f};
    auto& head = glow.AddComponent<SpriteRenderer>(sprite("glow"));
    head.color = Color{look.glow.r, look.glow.g, look.glow.b, 0.9f};
    head.blend = BlendMode::Additive;
    head.sortingOrder = play_order::kTrail + 2;
    return t;
}

// [SECTION] entries

GameObject& bladeItemTemplate(World& w) {
    GameObject& t = w.createTemplate("BladeItem");
    RectTransform::of(t).sizeDelta = kBladeCell;
    Image& card = image(t, "item_frame", Color::white(), true);
    button(t, card);
    node(w, "bladeFx", t, Made::Template);
    GameObject& picture = placed(w, "bladeImage", t, {0.5f, 0.5f}, {0, 15}, {280, 280}, Made::Template);
    image(picture, "icon_blade").raycastTarget = false;
    marks(w, t, true);
    // The name and the price draw over the lock's cover.
    GameObject& name = placed(w, "BladeName", t, {0.5f, 1}, {0, -22}, {260, 60}, Made::Template);
    text(name, "", 44, "title", kCream, TextAnchor::MiddleCenter, kShopText);
    priceLabel(w, t, "bladePrice", {0.5f, 0}, {0, 30}, 44);
    return t;
}

GameObject& backgroundItemTemplate(World& w) {
    GameObject& t = w.createTemplate("BackgroundItem");
    RectTransform::of(t).sizeDelta = kBackgroundCell;
    Image& picture = image(t, "white");
    picture.preserveAspect = false;
    button(t, picture);
    // The price plate hangs under the picture.
    GameObject& plate = placed(w, "Plate", t, {0.5f, 0}, {0, -84}, {kCellWidth, 76}, Made::Template);
    image(plate, "panel_dark", Color{1, 1, 1, 0.9f}, true);
    priceLabel(w, t, "BgPrice", {0.5f, 0}, {0, -78}, 42);
    marks(w, t, false);
    return t;
}

// [SECTION] panel

struct Page {
    GameObject* root = nullptr;
    GameObject* list = nullptr;
    ScrollRect* scroll = nullptr;
    Scrollbar* bar = nullptr;
};

/// A page of the shop: a sideways scrolling row of `count` entries, four to a page, with page
/// buttons and a scroll bar.
Page page(World& w, GameObject& spaces, const char* name, const char* listName, int count, float cellHeight) {
    Page p;
    GameObject& root = inset(w, name, spaces, 0, 0, 0, 0);
    p.root = &root;
    GameObject& viewport = placed(w, "Viewport", root, {0.5f, 0.5f}, {0, 30}, {kViewportWidth, 500});
    viewport.AddComponent<RectMask2D>();
    fill(viewport, Color{0, 0, 0, 0});  // catches drags between the entries

    int pages = std::max(1, (count + int(kPerPage) - 1) / int(kPerPage));
    GameObject& list = node(w, listName, viewport);
    RectTransform& content = RectTransform::of(list);
    content.anchorMin = {0, 0};
    content.anchorMax = {0, 1};
    content.pivot = {0, 0.5f};
    content.sizeDelta = {float(pages) * kViewportWidth, 0};
    content.setAnchoredPosition({0, 0});
    auto& row = list.AddComponent<HorizontalLayoutGroup>();
    row.spacing = kSpacing;
    row.childAlignment = TextAnchor::UpperLeft;
    float used = float(count) * kCellWidth + float(std::max(0, count - 1)) * kSpacing;
    row.padding.left = kSpacing / 2;
    row.padding.right = float(pages) * kViewportWidth - used - kSpacing / 2;
    row.padding.top = row.padding.bottom = (500 - cellHeight) / 2;
    row.fitContent = true;
    p.list = &list;

    ScrollRect& scroll = viewport.AddComponent<ScrollRect>();
    scroll.content = &content;
    scroll.horizontal = true;
    scroll.vertical = false;
    scroll.pageCount = pages;
    p.scroll = &scroll;

    GameObject& track = placed(w, "ScrollBar", root, {0.5f, 0}, {0, 14}, {560, 22});
    fill(track, Color{0, 0, 0, 0.45f});
    GameObject& area = inset(w, "SlidingArea", track, 0, 0, 0, 0);
    GameObject& handle = inset(w, "Handle", area, 0, 0, 0, 0);
    Image& knob = fill(handle, kGold);
    Scrollbar& bar = track.AddComponent<Scrollbar>();
    bar.handleRect = &RectTransform::of(handle);
    bar.targetGraphic = &knob;
    bar.direction = Scrollbar::Direction::LeftToRight;
    bar.size = 1.0f / float(pages);
    bar.numberOfSteps = pages > 1 ? pages : 0;
    scroll.horizontalScrollbar = &bar;
    p.bar = &bar;

    ScrollRect* view = &scroll;
    roundButton(w, root, "PrevPage", {0, 0.5f}, {0, 30}, 76, "button_round_blue", "icon_back")
        .onClick.add([view] { view->previousPage(); });
    roundButton(w, root, "NextPage", {1, 0.5f}, {0, 30}, 76, "button_round_blue", "icon_back", true)
        .onClick.add([view] { view->nextPage(); });
    return p;
}

Button& tab(World& w, GameObject& tabs, const char* name, float x, const char* icon, const char* caption) {
    GameObject& o = placed(w, name, tabs, {0, 0.5f}, {x, 0}, {330, 96});
    Image& face = image(o, "button_blue", Color::white(), true);
    Button& b = button(o, face);
    // The tab of the page shown is the one not interactable: it shows bright, the others dimmed.
    b.colors.normalColor = Color{0.4f, 0.43f, 0.56f, 1};  // clearly behind the bright tab shown
    b.colors.disabledColor = Color::white();
    GameObject& glyph = placed(w, "Icon", o, {0, 0.5f}, {26, 4}, {60, 60});
    image(glyph, icon).raycastTarget = false;
    text(placed(w, "Label", o, {0, 0.5f}, {96, 4}, {220, 80}), caption, 40, "ui", Color::white(),
         TextAnchor::MiddleLeft, kShopText);
    return b;
}

}  // namespace

ShopObjects buildShopObjects(World& w, UIManager& ui, BladeManager& blade) {
    const GameArt& art = GameArt::shared();
    const art::ArtBook& book = art.book();
    ShopObjects out;
    GameObject& canvas = *ui.GameStartUI->parent();

    // The picture behind the play area: a canvas drawn behind the world holding one stretched
    // picture, the first background until the shop shows the player's choice on it.
    GameObject& backdrop = w.create("BackgroundCanvas");
    backdrop.AddComponent<Canvas>().sortingOrder = kBackdropOrder;
    GameObject& backdropPicture = inset(w, "GameBackground", backdrop, 0, 0, 0, 0);
    Image& picture = backdropPicture.AddComponent<Image>();
    picture.raycastTarget = false;
    if (!book.backgrounds.empty()) picture.sprite = sprite(book.backgrounds.front().sprite.c_str());

    // Item lists: one trail effect and picture per blade, one picture per background.
    ItemHolder& items = w.create("ItemHolder").AddComponent<ItemHolder>();
    for (const art::BladeArt& b : book.blades) {
        items.listOfBlades.push_back(&bladeEffect(w, b));
        items.listOfBladeImages.push_back(sprite(b.icon.c_str()));
    }
    for (const art::BackgroundArt& b : book.backgrounds) items.listOfBgImages.push_back(sprite(b.sprite.c_str()));
    out.items = &items;

    // ---- the panel, drawn over the start screen and under the loading screen and the popup
    GameObject& dimmer = inset(w, "ShopBg", canvas, 0, 0, 0, 0);
    fill(dimmer, Color{kDim.r, kDim.g, kDim.b, 0});
    dimmer.SetActive(false);
    ui.ShopBg = &dimmer;

    // An opaque board under the navy frame, so the start screen does not show through.
    GameObject& panel = placed(w, "ShopUI", canvas, {0.5f, 0.5f}, {0, kClosedY}, kPanelSize);
    image(panel, "panel_white", kBoard, true);
    image(inset(w, "Frame", panel, 0, 0, 0, 0), "panel_dark", Color::white(), true).raycastTarget = false;
    ui.ShopUI = &RectTransform::of(panel);
    ui.ShopUI->restsOffscreen = true;  // closed, it waits below the screen
    int at = ui.LoadingScreen ? ui.LoadingScreen->siblingIndex() : int(canvas.childCount()) - 2;
    dimmer.setSiblingIndex(at);
    panel.setSiblingIndex(at + 1);

    text(placed(w, "Title", panel, {0, 1}, {56, -18}, {420, 110}), "Shop", 84, "title", kCream, TextAnchor::MiddleLeft, kShopText);
    GameObject& coins = placed(w, "Coins", panel, {1, 1}, {-150, -30}, {300, 86});
    image(coins, "panel_dark", Color{1, 1, 1, 0.9f}, true);
    image(placed(w, "Coin", coins, {0, 0.5f}, {18, 0}, {62, 62}), "coin").raycastTarget = false;
    ui.ShopCoins = &text(placed(w, "ShopCoins", coins, {0, 0.5f}, {94, 2}, {190, 80}), "0", 50, "ui", kGold,
                         TextAnchor::MiddleLeft, kShopText);
    roundButton(w, panel, "CloseButton", {1, 1}, {-30, -26}, 96, "button_round_red", "icon_close")
        .onClick.add([controller = &ui] { controller->closeShop(); });

    GameObject& tabs = placed(w, "Tabs", panel, {0, 1}, {56, -140}, {800, 100});
    Button& bladesTab = tab(w, tabs, "BladesTab", 0, "icon_blade", "Blades");
    Button& backgroundsTab = tab(w, tabs, "BackgroundsTab", 360, "icon_image", "Backgrounds");
    ui.ShopButtons = {&bladesTab, &backgroundsTab};
    UIManager* controller = &ui;
    for (Button* t : ui.ShopButtons) t->onClick.add([controller](Button& pressed) { controller->ScrollIncrement(&pressed); });

    GameObject& spaces = inset(w, "shopSpaces", panel, 40, 30, 40, 250);
    ui.shopSpaces = &spaces;
    int blades = int(items.listOfBlades.size());
    int backgrounds = int(items.listOfBgImages.size());
    Page bladePage = page(w, spaces, "BladeShop", "bladeListContainer", blades, kBladeCell.y);
    Page backgroundPage = page(w, spaces, "BackgroundShop", "backgroundListContainer", backgrounds, kBackgroundCell.y + 90);
    backgroundPage.root->SetActive(false);
    ui.ShopScrollBar = bladePage.bar;

    // The start screen's way in.
    GameObject* menu = ui.GameStartUI->find("StartMenuOptions");
    GameObject& menuRoot = menu ? *menu : *ui.GameStartUI;
    float side = menu ? 10.0f : 100.0f;  // the menu rests at a scale of 10
    roundButton(w, menuRoot, "ShopButton", {0, 0}, {side * 1.6f, side * 0.4f}, side, "button_round_orange", "icon_shop")
        .onClick.add([controller] { controller->showShop(); });

    // ---- the shops
    BasicBladeShopManager& bladeShop = w.create("BladeShop").AddComponent<BasicBladeShopManager>();
    bladeShop.blade = &blade.gameObject();
    bladeShop.defaultBlade = blade.bladeFXPref;
    bladeShop.bladeListContainer = bladePage.list;
    bladeShop.itemHolder = &items;
    bladeShop.bladeTemplate = &bladeItemTemplate(w);
    out.bladeShop = &bladeShop;

    BackgroundShopManager& backgroundShop = w.create("BackgroundShop").AddComponent<BackgroundShopManager>();
    backgroundShop.CurrentGameBackground = &picture;
    backgroundShop.backgroundListContainer = backgroundPage.list;
    backgroundShop.itemHolder = &items;
    backgroundShop.BgTemplate = &backgroundItemTemplate(w);
    out.backgroundShop = &backgroundShop;
    return out;
}

}  // namespace zest
