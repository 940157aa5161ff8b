// The blade and background shops and the shop panel, in a game world with a stored record: prices
// and the strict "more than" rule, buying, selecting, the saves they make, the tabs and pages.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "../game/GameWorld.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "play/BladeManager.hpp"
#include "progress/User.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Runs the shops inside a game world and compares what a press changes in several places at once:
// the user in memory, the stored record, the labels and marks on the screen, and the log and
// analytics lines. `Shop` stores a record, starts the world on it and clears the lines of the
// start, so a test sees only what it caused itself. Most presses go through the UI system by
// object path; some tests call the managers directly for cases no button gives. Panel movements
// need time stepped before their end values are checked.
const std::string kBladeList = "Canvas/ShopUI/shopSpaces/BladeShop/Viewport/bladeListContainer/BladeItem(Clone)";
const std::string kBgList =
    "Canvas/ShopUI/shopSpaces/BackgroundShop/Viewport/backgroundListContainer/BackgroundItem(Clone)";

// Entries of a list share one name and are told apart by an index, which the first goes without:
// entry 3 of the blades ends in "BladeItem(Clone)[3]", entry 0 in "BladeItem(Clone)".
std::string item(const std::string& list, int k) { return k == 0 ? list : list + "[" + std::to_string(k) + "]"; }

// By default the player owns and uses entry 0 of both lists. The record is partial: it has no
// names of the selected items and no time stamp.
std::string storedRecord(int coins, std::vector<int> blades = {0}, std::vector<int> bgs = {0}, int blade = 0, int bg = 0) {
    json j = {{"coins", coins},           {"selectedBladeIndex", blade}, {"selectedBackgroundIndex", bg},
              {"unlockedBgIndexes", bgs}, {"unlockedBladeIndexes", blades}};
    return j.dump();
}

// Compares whole lines, prefix such as "log:" included, so a longer line that merely contains the
// text does not count.
int count(const Lines& lines, const std::string& line) { return int(std::count(lines.begin(), lines.end(), line)); }

/// A game world started on a stored record (none: a brand-new player), settled on the start screen.
struct Shop {
    // Built first and started by the constructor below, which leaves room to fill the store in
    // between.
    GameWorld g{false};
    explicit Shop(const std::string& stored = "") {
        if (!stored.empty()) g.store.set("saveData", stored);
        // The record must be in the store before this. After two frames, `take` drops the lines
        // written during the start.
        g.start();
        g.step(2);
        g.take();
    }
    GameManager& gm() { return *GameManager::instance; }
    User& user() { return *gm().currentLocalUser; }
    UIManager& ui() { return *gm().UIM; }
    GameObject& at(const std::string& path) {
        GameObject* o = g.world.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Goes through the UI system instead of calling a handler, so a button that cannot be pressed
    // fails the test with the reason given.
    void press(const std::string& path) {
        std::string why;
        EXPECT_TRUE(g.world.ui().press(at(path), &why)) << why;
    }
    std::string label(const std::string& path) { return at(path).GetComponent<Text>()->text; }
    /// Whether the object is switched on itself (its page may be hidden).
    bool on(const std::string& path) { return at(path).activeSelf(); }
    /// Presses an entry of a list, showing its page first as its tab does.
    void pressEntry(const std::string& list, int k) {
        std::string tab = list == kBgList ? "Canvas/ShopUI/Tabs/BackgroundsTab" : "Canvas/ShopUI/Tabs/BladesTab";
        // The tab of the page on view is not interactable, so it is pressed only when it can be;
        // otherwise the entry's page is already showing.
        if (at(tab).GetComponent<Button>()->interactable) press(tab);
        press(item(list, k));
    }
    /// The stored record as JSON.
    json stored() { return json::parse(g.store.get("saveData").value_or("null")); }
    /// Entries of a list that carry their selection mark.
    std::vector<int> selected(const std::string& list, int n) {
        // Returns every marked index and not just the first, so a missing mark or a second one
        // also fails a comparison.
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            if (on(item(list, i) + "/SelectedBg")) out.push_back(i);
        return out;
    }
};

}  // namespace

TEST(Shops, EntriesShowTheirPricesAndNamesFromTheStart) {
    Shop s;
    for (int i = 0; i < 6; ++i) {
        std::string blade = item(kBladeList, i), bg = item(kBgList, i);
        // Prices grow with the index: blade 3 costs 3000 and background 3 costs 1500. Entry 0 is
        // owned from the start and shows a word instead of a price.
        EXPECT_EQ(s.label(blade + "/bladePrice"), i == 0 ? "unlocked" : std::to_string(1000 * i)) << i;
        EXPECT_EQ(s.label(bg + "/BgPrice"), i == 0 ? "unlocked" : std::to_string(500 * i)) << i;
        EXPECT_EQ(s.on(blade + "/DisabledBg"), i != 0) << i;
        EXPECT_EQ(s.on(bg + "/DisabledBg"), i != 0) << i;
        EXPECT_EQ(s.on(blade + "/bladePrice/Coin"), i != 0) << "a coin beside a price only";
    }
    // The name label is the effect copy's name cut at "(".
    const char* names[] = {"Silver", "Ember", "Frost", "Venom", "Royal", "Sunset"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.label(item(kBladeList, i) + "/BladeName"), names[i]);
    EXPECT_EQ(s.selected(kBladeList, 6), std::vector<int>{0});
    EXPECT_EQ(s.selected(kBgList, 6), std::vector<int>{0});
    // The blade effect is set from the start, before anything in the shop is pressed.
    EXPECT_EQ(s.gm().BM->bladeFXPref->name(), "Silver(Clone)");
}

TEST(Shops, BuyingNeedsMoreCoinsThanThePrice) {
    struct Case {
        bool blade;
        int index;
        int coins;
        bool bought;
    } cases[] = {
        {true, 1, 400, false},  {true, 1, 999, false},  {true, 1, 1000, false}, {true, 1, 1001, true},
        {true, 5, 5000, false}, {true, 5, 5001, true},  {false, 1, 400, false}, {false, 1, 500, false},
        {false, 1, 501, true},  {false, 3, 1500, false}, {false, 3, 1501, true},
    };
    // The rows stand on both sides of the limit: 1000 coins do not buy the blade for 1000, while
    // 1001 do and leave 1. Each row gets a world of its own, so no purchase carries over to the
    // next.
    for (const Case& c : cases) {
        std::string what = (c.blade ? "blade " : "background ") + std::to_string(c.index) + " with " +
                           std::to_string(c.coins);
        Shop s(storedRecord(c.coins));
        // Taken from the running game and not from the text put in the store, because that text
        // lacks fields the game writes itself.
        std::string before = s.user().toJson();
        int price = c.index * (c.blade ? 1000 : 500);
        std::string entry = item(c.blade ? kBladeList : kBgList, c.index);
        s.pressEntry(c.blade ? kBladeList : kBgList, c.index);
        Lines events = s.g.take({"analytics"});
        const User& u = s.user();
        const std::vector<int>& owned = c.blade ? u.unlockedBladeIndexes : u.unlockedBgIndexes;
        int want = c.bought ? c.coins - price : c.coins;
        EXPECT_EQ(u.coins, want) << what;
        // The same amount must show up in the user, the store and both coin labels, so a purchase
        // that skips the save or one of the labels is caught.
        EXPECT_EQ(s.stored()["coins"], want) << what;
        EXPECT_EQ(s.ui().userCoins->text, std::to_string(want)) << what;
        EXPECT_EQ(s.ui().ShopCoins->text, std::to_string(want)) << what;
        std::vector<int> wantOwned = c.bought ? std::vector<int>{0, c.index} : std::vector<int>{0};
        EXPECT_EQ(owned, wantOwned) << what;
        EXPECT_EQ(s.label(entry + (c.blade ? "/bladePrice" : "/BgPrice")), c.bought ? "unlocked" : std::to_string(price))
            << what;
        EXPECT_EQ(s.on(entry + "/DisabledBg"), !c.bought) << what;
        // The braces make a list with this one index in it, not a vector of that size.
        std::vector<int> marked{c.bought ? c.index : 0};
        EXPECT_EQ(s.selected(c.blade ? kBladeList : kBgList, 6), marked) << what;
        EXPECT_EQ(s.ui().PopUpText->text, c.bought ? (c.blade ? "Congratulations!!!, You unlocked a new blade"
                                                             : "Congratulations!!!, You unlocked a new background")
                                                   : "You dont have enough coins to unlock this item")
            << what;
        int unlockedEvents = 0;
        // Adds 1 for each line that starts with the prefix. The rest of the line differs between
        // blades and backgrounds and is checked in other tests.
        for (auto& e : events) unlockedEvents += e.rfind("analytics:Unlocked ", 0) == 0;
        EXPECT_EQ(unlockedEvents, c.bought ? 1 : 0) << what;
        if (!c.bought) {
            // Nothing is bought or selected: the stored record differs from the one before only in
            // the stamp of its saves.
            json a = json::parse(before), b = s.stored();
            a.erase("dataTimeStamp");
            b.erase("dataTimeStamp");
            EXPECT_EQ(a, b) << what;
        }
    }
}

TEST(Shops, ABoughtBladeIsSelectedSavedAndHandedToTheBlade) {
    Shop s(storedRecord(5000));
    s.pressEntry(kBladeList, 2);
    Lines lines = s.g.take({"log", "analytics"});
    // The event carries the name of the blade's effect, so it differs from blade to blade, unlike
    // the event for backgrounds.
    EXPECT_EQ(count(lines, "analytics:Unlocked Frost(Clone)"), 1);
    EXPECT_EQ(count(lines, "log:Can unlock blade"), 1);
    EXPECT_EQ(count(lines, "log:blade fx name = Frost(Clone)"), 1);
    json saved = s.stored();
    // Blade 2 costs 2000 of the 5000 coins.
    EXPECT_EQ(saved["coins"], 3000);
    EXPECT_EQ(saved["unlockedBladeIndexes"], json({0, 2}));
    EXPECT_EQ(saved["selectedBladeIndex"], 2);
    EXPECT_EQ(saved["selectedBladeName"], "Frost(Clone)");
    EXPECT_EQ(s.gm().BM->bladeFXPref->name(), "Frost(Clone)");
    EXPECT_EQ(s.gm().BBSM->bladeInUse(), 2);
    EXPECT_EQ(s.gm().BBSM->bladePrice, 2000);

    // An owned blade: selected at once, no popup, no coins spent.
    s.ui().PopUpText->text.clear();
    s.pressEntry(kBladeList, 0);
    lines = s.g.take({"log", "analytics"});
    EXPECT_EQ(count(lines, "log:The blade is unlocked"), 1);
    // The text was cleared before the press, so the message of the earlier purchase cannot be
    // taken for a new one.
    EXPECT_EQ(s.ui().PopUpText->text, "");
    EXPECT_EQ(s.user().coins, 3000);
    EXPECT_EQ(s.stored()["selectedBladeIndex"], 0);
    EXPECT_EQ(s.stored()["selectedBladeName"], "Silver(Clone)");
    EXPECT_EQ(s.selected(kBladeList, 6), std::vector<int>{0});
    EXPECT_EQ(s.gm().BM->bladeFXPref->name(), "Silver(Clone)");

    // The blade in use again: nothing changes but the save's stamp.
    json before = s.stored();
    s.pressEntry(kBladeList, 0);
    json after = s.stored();
    before.erase("dataTimeStamp");
    after.erase("dataTimeStamp");
    EXPECT_EQ(after, before);
    EXPECT_EQ(s.selected(kBladeList, 6), std::vector<int>{0});
    EXPECT_EQ(s.user().unlockedBladeIndexes, (std::vector<int>{0, 2})) << "an owned blade is never added twice";
}

TEST(Shops, BackgroundsShowBehindThePlayAreaAndBuyingTwoSendsOneEventName) {
    Shop s(storedRecord(2000));
    // The same image is watched through the whole test: a choice changes its sprite and does not
    // put another object in its place.
    const Image* behind = s.gm().BGM->CurrentGameBackground;
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->sprite->name, "bg_wood");
    s.pressEntry(kBgList, 1);
    EXPECT_EQ(behind->sprite->name, "bg_slate");
    s.pressEntry(kBgList, 2);
    EXPECT_EQ(behind->sprite->name, "bg_bamboo");
    Lines events = s.g.take({"analytics"});
    // The name sent is that of the list entry, which all backgrounds share, so two different
    // purchases count as two equal lines.
    EXPECT_EQ(count(events, "analytics:Unlocked BackgroundItem(Clone)"), 2);
    // The second purchase is made with 1500 coins, still more than its price of 1000, and leaves
    // 500.
    EXPECT_EQ(s.stored()["coins"], 2000 - 500 - 1000);
    EXPECT_EQ(s.stored()["unlockedBgIndexes"], json({0, 1, 2}));
    EXPECT_EQ(s.stored()["selectedBackgroundIndex"], 2);
    EXPECT_EQ(s.stored()["selectedBackgroundName"], "BackgroundItem(Clone)");
    EXPECT_EQ(s.selected(kBgList, 6), std::vector<int>{2});

    // An owned one changes the picture at once, with no popup and no coins spent.
    s.ui().PopUpText->text.clear();
    s.pressEntry(kBgList, 1);
    EXPECT_EQ(behind->sprite->name, "bg_slate");
    EXPECT_EQ(s.ui().PopUpText->text, "");
    EXPECT_EQ(s.user().coins, 500);
    EXPECT_EQ(s.selected(kBgList, 6), std::vector<int>{1});
    EXPECT_EQ(s.stored()["selectedBackgroundIndex"], 1);
}

TEST(Shops, APressThatIsNoEntryIsIgnored) {
    Shop s(storedRecord(5000));
    // Counts the writes to the store, so even a save that left the record unchanged would be
    // noticed.
    int sets = s.g.store.sets;
    // The handlers are called directly, since pressing an entry always passes that entry's own
    // button.
    s.gm().BBSM->ChangeBladeFx(nullptr);
    s.gm().BGM->changeBackground(nullptr);
    // A button of the panel handed to the entries' handlers is none of their entries either.
    s.gm().BBSM->ChangeBladeFx(s.ui().ShopButtons[0]);
    s.gm().BGM->changeBackground(s.ui().ShopButtons[1]);
    EXPECT_EQ(s.g.store.sets, sets) << "nothing is saved";
    EXPECT_TRUE(s.g.take({"log", "analytics"}).empty());
    EXPECT_EQ(s.user().coins, 5000);
}

TEST(ShopPanel, WhileClosedBelowTheScreenItsInsideIsNotLaidOut) {
    Shop s;
    UISystem& ui = s.g.world.ui();
    // Runs a layout pass before reading the count, so that the number belongs to the present state
    // of the world.
    auto laidOut = [&] {
        ui.updateLayout();
        return ui.laidOut();
    };
    // A `std::function`, because the lambda calls itself. It follows only active children, so the
    // entries of the page that is not on view are left out of the count.
    std::function<size_t(const GameObject&)> rects = [&](const GameObject& o) {
        size_t n = RectTransform::find(o) ? 1 : 0;
        for (const GameObject* ch : o.children())
            if (ch->activeInHierarchy()) n += rects(*ch);
        return n;
    };
    const size_t inside = rects(s.at("Canvas/ShopUI")) - 1;  // all but the panel itself
    // Guards the comparison below, which would prove little if the panel had next to nothing
    // inside.
    ASSERT_GT(inside, 50u);
    const size_t closed = laidOut();

    s.press("Canvas/GameStartUI/StartMenuOptions/ShopButton");
    s.g.seconds(1);
    // At least and not exactly this many, because opening the shop may bring other objects into
    // the layout too.
    EXPECT_GE(laidOut(), closed + inside) << "open, all of it is laid out";
    const Rect close = s.at("Canvas/ShopUI/CloseButton").GetComponent<RectTransform>()->screenRect();
    EXPECT_GT(close.y, 0) << "on the screen";

    s.press("Canvas/ShopUI/CloseButton");
    s.g.seconds(1);
    // Exactly the count from before the opening: once closed again, the panel leaves nothing extra
    // in the layout.
    EXPECT_EQ(laidOut(), closed);
    s.press("Canvas/GameStartUI/StartMenuOptions/ShopButton");
    s.g.seconds(1);
    const Rect again = s.at("Canvas/ShopUI/CloseButton").GetComponent<RectTransform>()->screenRect();
    // The inside was left out of the layout while the shop was closed, so this shows that its
    // places are worked out afresh when it opens again.
    EXPECT_NEAR(again.x, close.x, 0.01f) << "back in its place";
    EXPECT_NEAR(again.y, close.y, 0.01f);
}

TEST(ShopPanel, OpensOnTheFirstPageAndTabsSwitchPages) {
    Shop s;
    UIManager& ui = s.ui();
    GameObject& bladePage = s.at("Canvas/ShopUI/shopSpaces/BladeShop");
    GameObject& bgPage = s.at("Canvas/ShopUI/shopSpaces/BackgroundShop");
    // Blades first, then backgrounds. The tab of the page on view is the one that cannot be
    // pressed, so {false, true} goes with the blade page.
    auto tabs = [&] { return std::vector<bool>{ui.ShopButtons[0]->interactable, ui.ShopButtons[1]->interactable}; };

    s.press("Canvas/GameStartUI/StartMenuOptions/ShopButton");
    s.g.seconds(1);
    EXPECT_EQ(s.g.take({"analytics"}), Lines{"analytics:ShopOpened"});
    EXPECT_TRUE(ui.shopOpen());
    // The panel rests at 5 when open and at -1700 when closed. The second stepped above lets the
    // movement finish.
    EXPECT_FLOAT_EQ(ui.ShopUI->anchoredPosition().y, 5);
    EXPECT_NEAR(ui.ShopBg->GetComponent<Image>()->color.a, 0.6f, 1e-4f);
    EXPECT_NEAR(ui.GameStartUI->transform().localScale.x, 0.4f, 1e-4f);
    // A brand-new player starts with 400 coins.
    EXPECT_EQ(ui.ShopCoins->text, "400");
    EXPECT_TRUE(bladePage.activeSelf());
    EXPECT_FALSE(bgPage.activeSelf());
    EXPECT_EQ(tabs(), (std::vector<bool>{false, true}));

    s.press("Canvas/ShopUI/Tabs/BackgroundsTab");
    EXPECT_EQ(s.g.take({"log"}), Lines{"log:Click Index = 1"});
    EXPECT_FALSE(bladePage.activeSelf());
    EXPECT_TRUE(bgPage.activeSelf());
    EXPECT_EQ(tabs(), (std::vector<bool>{true, false}));

    // A press from no tab keeps the page and leaves every tab but the first interactable.
    ui.ScrollIncrement(nullptr);
    EXPECT_TRUE(bgPage.activeSelf());
    // The tabs and the page no longer match here: the backgrounds are still on view, but it is the
    // blades' tab that cannot be pressed.
    EXPECT_EQ(tabs(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(s.g.take({"log"}).empty());

    s.press("Canvas/ShopUI/CloseButton");
    s.g.seconds(1);
    EXPECT_EQ(s.g.take({"analytics"}), Lines{"analytics:ShopClosed"});
    EXPECT_FALSE(ui.shopOpen());
    EXPECT_FALSE(ui.ShopBg->activeSelf());
    EXPECT_FLOAT_EQ(ui.ShopUI->anchoredPosition().y, -1700);
    EXPECT_NEAR(ui.GameStartUI->transform().localScale.x, 1, 1e-4f);

    // Left on the second page, it opens on the first again.
    ui.showShop();
    // Checked without stepping a frame: the page and the tabs are reset at once, not at the end of
    // the panel's movement.
    EXPECT_TRUE(bladePage.activeSelf());
    EXPECT_FALSE(bgPage.activeSelf());
    EXPECT_EQ(tabs(), (std::vector<bool>{false, true}));
}

TEST(ShopPanel, TheBackKeyClosesAnOpenShopAndOnlyThenAsksToExit) {
    Shop s;
    s.ui().showShop();
    s.g.seconds(1);
    // Drops the lines of the opening, so that the exact comparison below sees only what the back
    // key caused.
    s.g.take();
    s.g.world.input.queueBackKey();
    // The key is only queued; it takes effect in this step.
    s.g.step();
    Lines lines = s.g.take({"log", "analytics"});
    // Logs are taken as well, so this also shows that the same key press did not go on to ask
    // about leaving the game.
    EXPECT_EQ(lines, Lines{"analytics:ShopClosed"});
    EXPECT_FALSE(s.ui().shopOpen());
    s.g.seconds(1);
    s.g.world.input.queueBackKey();
    s.g.step();
    EXPECT_EQ(count(s.g.take({"log"}), "log:On home screen, show exit pop up"), 1);
}

TEST(ShopPanel, PageButtonsScrollTheRowByWholePages) {
    Shop s;
    s.ui().showShop();
    s.g.seconds(1);
    ScrollRect* view = s.at("Canvas/ShopUI/shopSpaces/BladeShop/Viewport").GetComponent<ScrollRect>();
    ASSERT_NE(view, nullptr);
    // Six blades make two pages of four places each, so the fifth, index 4, is the first on the
    // second page.
    EXPECT_EQ(view->pageCount, 2);
    EXPECT_EQ(view->currentPage(), 0);
    s.press("Canvas/ShopUI/shopSpaces/BladeShop/NextPage");
    s.g.seconds(0.5f);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_NEAR(view->horizontalNormalizedPosition(), 1, 1e-3f);
    // The fifth blade now stands where the first stood.
    RectTransform& fifth = RectTransform::of(s.at(item(kBladeList, 4)));
    // The layout has to be brought up to date before a position is read, or the rectangle could be
    // the one from before the scroll.
    s.g.world.ui().updateLayout();
    // Kept as a number, since the fifth blade moves away again when the row scrolls back.
    float fifthX = fifth.screenRect().x;
    s.press("Canvas/ShopUI/shopSpaces/BladeShop/PrevPage");
    s.g.seconds(0.5f);
    s.g.world.ui().updateLayout();
    EXPECT_EQ(view->currentPage(), 0);
    // The first entry of each page has to land on the same spot, which shows that the row moves by
    // exactly one page, within half a unit.
    EXPECT_NEAR(RectTransform::of(s.at(item(kBladeList, 0))).screenRect().x, fifthX, 0.5f);
}
