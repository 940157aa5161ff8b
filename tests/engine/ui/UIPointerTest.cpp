// Interface pointers: what a raycast picks, presses that complete or not, toggles, the selection,
// "is the pointer over the interface", and presses from code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Sends queued touches and mouse events through whole frames of a world with one canvas, then
// checks which object was hit, pressed or selected. Input takes effect only when step() runs a
// frame, so the helpers queue an event and step at once. Buttons made here append their object's
// name to clicks, which lets a test compare both which buttons fired and in what order. Other
// tests skip the pointer and call raycast() or press() directly.
class UIPointer : public ::testing::Test {
protected:
    UIPointer() {
        canvasObj = &world.create("Canvas");
        canvasObj->AddComponent<Canvas>();
    }
    /// An image covering the pixel rectangle (canvas scale 1 at 1920×1080).
    GameObject& panel(const std::string& name, Rect px, GameObject* parent = nullptr) {
        GameObject& o = world.create(name, parent ? parent : canvasObj);
        // The rectangle is measured from the parent's lower-left corner, so for a nested panel px
        // is relative to that parent and not to the screen.
        o.AddComponent<RectTransform>().place({0, 0}, {px.x, px.y}, {px.w, px.h});
        o.AddComponent<Image>();
        return o;
    }
    Button& button(const std::string& name, Rect px, GameObject* parent = nullptr) {
        GameObject& o = panel(name, px, parent);
        Button& b = o.AddComponent<Button>();
        // The name comes from the button handed to the listener, not from the one captured here,
        // so clicks also checks that argument.
        b.onClick.add([this](Button& pressed) { clicks.push_back(pressed.gameObject().name()); });
        return b;
    }
    void step() { world.frame(1.0f / 60); }
    // Every phase gets a frame of its own, so a press is seen as down in one frame and up in a
    // later one.
    void touch(TouchPhase phase, Vec2 at, int finger = 0) {
        world.input.queueTouch(finger, phase, at);
        step();
    }
    void tap(Vec2 down, Vec2 up) {
        touch(TouchPhase::Began, down);
        touch(TouchPhase::Ended, up);
    }

    World world;
    // Points into the world, which owns the object.
    GameObject* canvasObj;
    std::vector<std::string> clicks;
};

/// A behaviour with an operation a button can call by name.
class Target : public Behaviour {
    ZEST_COMPONENT(Target)
public:
    int calls = 0;
    // Registration runs for each instance as it wakes, so a copied object can find "Hit" on itself
    // and not on its template.
    void Awake() override { RegisterInvoke("Hit", &Target::Hit); }
    void Hit() { ++calls; }
};

}  // namespace

TEST_F(UIPointer, RaycastPicksTheTopmostTargetThatTakesPointers) {
    // Layered at (150, 150): back < front (later sibling) < child of front; the label above all.
    GameObject& back = panel("back", {0, 0, 300, 300});
    GameObject& front = panel("front", {100, 100, 100, 100});
    // Measured from front's corner, so it covers 100 to 160 on both axes and contains the test
    // point.
    GameObject& child = panel("child", {0, 0, 60, 60}, &front);
    GameObject& label = world.create("label", canvasObj);
    label.AddComponent<RectTransform>().place({0, 0}, {0, 0}, {300, 300});
    label.AddComponent<Text>().text = "over everything, takes no pointers";
    // A second canvas drawn above, though created first, holds a panel clipped away from (150, 150).
    GameObject& topCanvas = world.create("Top");
    // First among its siblings, so only the sorting order of 1 can put this canvas on top.
    topCanvas.setSiblingIndex(0);
    topCanvas.AddComponent<Canvas>().sortingOrder = 1;
    GameObject& clip = world.create("clip", &topCanvas);
    clip.AddComponent<RectTransform>().place({0, 0}, {400, 0}, {100, 100});
    clip.AddComponent<RectMask2D>();
    // The offset of -400 cancels the position of its parent, so the panel spans 0 to 1000 on the
    // screen. The mask leaves only x 400 to 500 and y 0 to 100 of it, which excludes the test
    // point.
    GameObject& clipped = panel("clipped", {-400, 0, 1000, 1000}, &clip);
    Vec2 p{150, 150};

    // The changes add up from row to row and their order matters: the child stays a non-target
    // from the second row on, which is why later rows expect front and not child.
    struct Case {
        const char* what;
        std::function<void()> change;
        const GameObject* want;
    } cases[] = {
        {"child over its parent, later sibling over earlier", [] {}, &child},
        {"child not a raycast target", [&] { child.GetComponent<Image>()->raycastTarget = false; }, &front},
        {"front switched off", [&] { front.SetActive(false); }, &back},
        {"front back on, behind a group that lets pointers through",
         [&] {
             front.SetActive(true);
             front.AddComponent<CanvasGroup>().blocksRaycasts = false;
         },
         &back},
        {"group only non-interactable: still catches pointers",
         [&] {
             auto* g = front.GetComponent<CanvasGroup>();
             g->blocksRaycasts = true;
             g->interactable = false;
         },
         &front},
        {"the top canvas's panel reaches here once its mask is gone",
         [&] { clip.GetComponent<RectMask2D>()->setEnabled(false); }, &clipped},
    };
    for (const Case& c : cases) {
        c.change();
        // No frame runs between the change and the raycast, so each change has to count at once.
        EXPECT_EQ(world.ui().raycast(p), c.want) << c.what;
    }
    // Outside all the panels, even the unmasked one that ends at 1000, so the raycast gives null.
    EXPECT_EQ(world.ui().raycast({1900, 1000}), nullptr);
}

TEST_F(UIPointer, APressIsDownAndUpOverTheSameButton) {
    Button& ok = button("ok", {100, 100, 200, 100});
    button("other", {400, 100, 200, 100});
    struct Case {
        const char* what;
        Vec2 down, up;
        std::vector<std::string> want;
    } cases[] = {
        {"down and up over it", {150, 150}, {160, 140}, {"ok"}},
        {"up over another button", {150, 150}, {450, 150}, {}},
        {"down elsewhere, up over it", {1000, 500}, {150, 150}, {}},
    };
    for (const Case& c : cases) {
        clicks.clear();
        tap(c.down, c.up);
        // One more frame, so that a click delivered late would still be caught.
        step();
        EXPECT_EQ(clicks, c.want) << c.what;
    }
    clicks.clear();
    touch(TouchPhase::Began, {150, 150});
    EXPECT_TRUE(ok.isPressed());
    touch(TouchPhase::Canceled, {150, 150});
    EXPECT_TRUE(clicks.empty()) << "a cancelled touch presses nothing";

    // Position and button go into the same frame, so the press must use the new position and not
    // the previous one.
    world.input.queueMousePosition({200, 120});
    world.input.queueMouseButton(0, true);
    step();
    world.input.queueMouseButton(0, false);
    step();
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"}) << "the mouse presses too";
}

TEST_F(UIPointer, DisabledOrBlockedButtonsTakeNoPress) {
    Button& b = button("b", {100, 100, 200, 100});
    GameObject& group = world.create("group", canvasObj);
    // Fills the canvas, so the button's rectangle inside it is still in screen pixels.
    group.AddComponent<RectTransform>().stretch();
    CanvasGroup& g = group.AddComponent<CanvasGroup>();
    Button& inGroup = button("inGroup", {400, 100, 200, 100}, &group);
    // One button is switched off by its own flag and the other only by the group above it; neither
    // may fire or become selected.
    b.interactable = false;
    g.interactable = false;
    tap({150, 150}, {150, 150});
    tap({450, 150}, {450, 150});
    EXPECT_TRUE(clicks.empty());
    // The button's own flag was never touched, so the answer has to include the groups above it.
    EXPECT_FALSE(inGroup.IsInteractable());
    EXPECT_EQ(world.ui().currentSelectedGameObject(), nullptr);

    g.interactable = true;
    // Interactable again but transparent to pointers: the raycast no longer finds the button, so
    // the tap fails for a different reason than before.
    g.blocksRaycasts = false;
    tap({450, 150}, {450, 150});
    EXPECT_TRUE(clicks.empty()) << "pointers pass through the group";
    g.blocksRaycasts = true;
    tap({450, 150}, {450, 150});
    EXPECT_EQ(clicks, std::vector<std::string>{"inGroup"});
}

TEST_F(UIPointer, PressesSelectAndHandOverTheButtonPressed) {
    // Two entries share one handler; the handler learns which one from its argument, and the
    // selection agrees.
    GameObject& list = world.create("list", canvasObj);
    list.AddComponent<RectTransform>().stretch();
    std::vector<int> picked;
    std::vector<GameObject*> selectedAtPress;
    for (int i = 0; i < 2; ++i) {
        // Both entries have the same name, so the clicks list could not tell them apart; the
        // sibling index does.
        Button& e = button("entry", {100.0f + 300 * i, 100, 200, 100}, &list);
        e.onClick.add([&](Button& b) {
            picked.push_back(b.gameObject().siblingIndex());
            // Read inside the handler to prove that the selection is already updated when
            // listeners run.
            selectedAtPress.push_back(world.ui().currentSelectedGameObject());
        });
    }
    // The second entry is tapped first, so the expected 1, 0 cannot be mistaken for creation
    // order.
    tap({450, 150}, {450, 150});
    tap({150, 150}, {150, 150});
    EXPECT_EQ(picked, (std::vector<int>{1, 0}));
    EXPECT_EQ(selectedAtPress, (std::vector<GameObject*>{list.child(1), list.child(0)}));
    tap({1500, 900}, {1500, 900});
    EXPECT_EQ(world.ui().currentSelectedGameObject(), nullptr) << "a press on nothing clears the selection";
}

TEST_F(UIPointer, ToggleListenersRunOnChangesOnly) {
    GameObject& o = panel("sound", {100, 100, 100, 100});
    GameObject& check = panel("check", {0, 0, 50, 50}, &o);
    Toggle& t = o.AddComponent<Toggle>();
    // The toggle shows its state by switching this object on and off, and does so even when
    // listeners are not told.
    t.graphic = &check;
    std::vector<bool> calls;
    t.onValueChanged.add([&](bool on) { calls.push_back(on); });
    // The toggle starts on, which makes the first call below a change to the same value.
    ASSERT_TRUE(t.isOn());

    t.setIsOn(true);  // no change
    t.setIsOn(false);
    EXPECT_FALSE(check.activeSelf());
    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check.activeSelf());
    tap({150, 150}, {150, 150});  // flips to off
    // Two calls from four operations: setIsOn(false) and the tap each report false, while the
    // unchanged value and the silent setter report nothing.
    EXPECT_EQ(calls, (std::vector<bool>{false, false}));
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(check.activeSelf());
}

TEST_F(UIPointer, PointerOverTheInterfaceForTouchesAndTheMouse) {
    panel("hud", {0, 900, 400, 180});
    GameObject& score = world.create("score", canvasObj);
    score.AddComponent<RectTransform>().place({0, 0}, {1000, 900}, {400, 180});
    score.AddComponent<Text>().text = "12";
    UISystem& ui = world.ui();

    // Three fingers land in the same frame, one over the panel, one over nothing and one over a
    // text, so each id has to be tracked separately.
    world.input.queueTouch(3, TouchPhase::Began, {100, 1000});
    world.input.queueTouch(4, TouchPhase::Began, {900, 500});
    world.input.queueTouch(5, TouchPhase::Began, {1100, 1000});
    step();
    EXPECT_TRUE(ui.IsPointerOverGameObject(3));
    EXPECT_FALSE(ui.IsPointerOverGameObject(4)) << "over the play field";
    EXPECT_FALSE(ui.IsPointerOverGameObject(5)) << "texts do not catch pointers";
    EXPECT_FALSE(ui.IsPointerOverGameObject(7)) << "no such finger";
    world.input.queueTouch(3, TouchPhase::Moved, {900, 500});
    step();
    EXPECT_FALSE(ui.IsPointerOverGameObject(3)) << "follows the finger";

    world.input.queueMousePosition({50, 950});
    step();
    // The id -1 stands for the mouse, which counts as over the panel without any button held.
    EXPECT_TRUE(ui.IsPointerOverGameObject(-1));
    world.input.queueMousePosition({50, 50});
    step();
    EXPECT_FALSE(ui.IsPointerOverGameObject());
}

TEST_F(UIPointer, PressFromCodeRunsTheSamePath) {
    Button& b = button("b", {100, 100, 200, 100});
    int plain = 0;
    // A listener may leave out the button argument; it runs beside the one the fixture added.
    b.onClick.add([&] { ++plain; });
    std::string why;
    // No input is queued and no frame runs: the listeners and the selection are done by the time
    // press() returns.
    EXPECT_TRUE(world.ui().press(b.gameObject(), &why));
    EXPECT_EQ(clicks, std::vector<std::string>{"b"});
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(world.ui().currentSelectedGameObject(), &b.gameObject());

    b.interactable = false;
    // A refused press returns false, runs no listener, and puts the object's path and the reason
    // into the string.
    EXPECT_FALSE(world.ui().press(b.gameObject(), &why));
    EXPECT_EQ(why, "Canvas/b is not interactable");
    EXPECT_FALSE(world.ui().press(*canvasObj, &why));
    EXPECT_EQ(why, "Canvas has no button, toggle or scroll bar");
    EXPECT_EQ(plain, 1);
}

TEST_F(UIPointer, CopiesKeepNamedCallsAndDropCodeActions) {
    GameObject& tmpl = world.createTemplate("Entry");
    tmpl.AddComponent<RectTransform>();
    tmpl.AddComponent<Image>();
    Target& inside = tmpl.AddComponent<Target>();
    Button& tb = tmpl.AddComponent<Button>();
    // Names a component and an operation, which can be matched up again in a copy; the lambda
    // below has no such link.
    tb.onClick.addCall(inside, "Hit");
    int code = 0;
    tb.onClick.add([&] { ++code; });

    GameObject& copy = world.Instantiate(tmpl, canvasObj);
    // The reason string may be left out. The copy was never placed under a pointer, as a press
    // from code needs no position.
    ASSERT_TRUE(world.ui().press(copy));
    EXPECT_EQ(copy.GetComponent<Target>()->calls, 1) << "the named call is aimed at the copy";
    EXPECT_EQ(code, 0) << "code actions stay with the widget they were added to";
}

TEST_F(UIPointer, DrawnColourCarriesTheStateTintAndTheGroupsAlpha) {
    GameObject& outer = world.create("outer", canvasObj);
    outer.AddComponent<RectTransform>().stretch();
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    // The two nested groups at 0.5 each give 0.5 * 0.5 = 0.25, and the image's own 0.8 brings the
    // drawn alpha to 0.2.
    GameObject& inner = world.create("inner", &outer);
    inner.AddComponent<RectTransform>().stretch();
    CanvasGroup& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.alpha = 0.5f;
    Button& b = button("b", {100, 100, 200, 100}, &inner);
    Image& img = *b.gameObject().GetComponent<Image>();
    img.color = {1, 1, 1, 0.8f};
    step();
    EXPECT_FLOAT_EQ(img.drawColor().a, 0.8f * 0.25f) << "groups multiply down the tree";

    touch(TouchPhase::Began, {150, 150});
    // Ten frames of 1/60 s give the tint about 0.17 s to finish its fade; checked straight after
    // the touch, it could still be between two colours.
    for (int i = 0; i < 10; ++i) touch(TouchPhase::Stationary, {150, 150});
    EXPECT_EQ(img.tint(), b.colors.pressedColor) << "held down: pressed tint after the fade";
    touch(TouchPhase::Ended, {150, 150});
    b.interactable = false;
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(img.tint(), b.colors.disabledColor);
    // The disabled tint brings in its own alpha, the 0.502 here, so image, tint and groups
    // multiply to about 0.1.
    EXPECT_FLOAT_EQ(img.drawColor().a, 0.8f * 0.502f * 0.25f);
    // Cuts off the outer group's 0.5 and keeps the inner group's own, so the drawn alpha doubles
    // to about 0.2.
    innerGroup.ignoreParentGroups = true;
    step();
    EXPECT_FLOAT_EQ(img.drawColor().a, 0.8f * 0.502f * 0.5f);
}
