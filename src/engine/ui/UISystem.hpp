#pragma once
// The interface's frame work and its answers about pointers.
//
// Layout pass (`updateLayout`): walks every active root canvas (by sorting order, then root order),
// depth first, over the objects that carry a RectTransform: places each rectangle in its parent,
// applies safe areas, layout groups and scroll-bar handles, multiplies canvas-group alpha down the
// tree, notes mask clipping, and lists the graphics in draw order (parents before children, earlier
// siblings before later ones). It runs at the start of each frame's input step and again when the
// drawing asks for the draw list after the frame; it reuses its buffers, so steady frames allocate
// nothing.
//
// Pointers (`processInput`, frame step 1): the touches, or the left mouse button when no finger is
// down. A press goes to the first widget (Selectable) found from the topmost raycast target up
// through its parents, if that widget takes presses; it becomes the selected object (a press on
// anything else clears the selection). Going up over the same widget completes the press: a button
// runs its actions, a toggle flips. A pointer that moves more than `dragThreshold` pixels inside a
// scroll view drags the view instead and the press is dropped. A press on a scroll bar drags its
// handle at once. Actions run in this step, before any Update; a handler may switch or destroy
// objects freely (the pointers hold ids, not pointers).
#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"

namespace zest {

class World;
class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class ScrollRect;
class Scrollbar;
class Toggle;

class UISystem {
public:
    explicit UISystem(World& world);
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    /// Frame step 1, after the input state is made: layout, pointers, scroll motion, tints.
    void processInput();
    /// The layout pass (see above).
    void updateLayout();

    /// The graphics to draw, back to front, laid out afresh if the frame has run since the last pass
    /// or an interface object came, went or was switched (one pass per drawn frame).
    const std::vector<Graphic*>& drawList();
    /// Rectangles the last layout pass laid out.
    size_t laidOut() const { return laidOut_; }
    /// Root canvases in draw order (last layout pass).
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    /// The topmost raycast target under a screen point (pixels, origin bottom left), or null.
    GameObject* raycast(Vec2 pixel);
    /// Whether a pointer is over a raycast target now: `pointerId` a touch's finger id, or -1 for the
    /// mouse. A finger that is not on the screen is over nothing.
    bool IsPointerOverGameObject(int pointerId = -1);

    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* obj);

    /// Keyboard navigation (frame step 1, from the input's navigation keys): the arrows move the
    /// selection to the nearest widget that way, Tab and Shift+Tab through the widgets in reading
    /// order (top to bottom, left to right, round again), Enter presses the selected one as a tap
    /// does. Only widgets that take presses and can be reached now count: their middle is on the
    /// screen and not covered (so a screen with a dimming layer keeps the keys to itself). With
    /// nothing selected, the first key selects the first widget in reading order.
    void navigate(NavKey key);
    /// Where the keyboard's selection is shown (screen pixels): true while keys, not a pointer, chose
    /// the selected widget and it can still be reached.
    bool focusRect(Rect& out);

    /// Presses a widget from code (the simulator's "press"): the same path as a pointer's press and
    /// release over it. False, with the reason in `error`, when it has no widget, is not active, does
    /// not take presses or sits under a canvas group that blocks pointers.
    bool press(GameObject& obj, std::string* error = nullptr);

    /// Pixels a pointer must move inside a scroll view before it drags the view.
    float dragThreshold = 10;
    /// Every text is drawn this much larger (the player's larger text), as far as its rectangle
    /// holds it: a text that would outgrow its rectangle grows only until it fills it.
    float textScale = 1;

    // ---- for the interface components
    void markDirty() { dirty_ = true; }
    /// A rectangle, graphic or scroll bar leaves the scene: widgets that point at it let go.
    void forget(const Component& c);
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void addSelectable(Selectable& s);
    void removeSelectable(Selectable& s);
    void addScrollRect(ScrollRect& s);
    void removeScrollRect(ScrollRect& s);

private:
    /// Widgets that keys can reach now, in reading order.
    void reachable(std::vector<Selectable*>& out);
    bool keyboardFocus_ = false;
    struct Frame;
    struct Pointer {
        int id = 0;
        bool active = false;
        bool seen = false;
        bool dragging = false;
        bool dragIsBar = false;
        Vec2 position{};
        Vec2 pressPosition{};
        ObjectId pressed{};  // the widget pressed, while the press may still complete
        ObjectId drag{};     // the scroll view or scroll bar the pointer may drag
    };
    void visit(RectTransform& rt, const Frame& parent, bool root);
    /// Whether a rectangle that rests off screen may leave its subtree as it was this pass.
    bool restsOffscreen(const RectTransform& rt) const;
    Pointer& pointer(int id);
    void pointerDown(Pointer& p, Vec2 pos);
    void pointerMove(Pointer& p, Vec2 pos);
    void pointerUp(Pointer& p, Vec2 pos, bool mayClick);
    void dragBar(Scrollbar& bar, Vec2 pos);
    Selectable* selectableAbove(GameObject* hit) const;
    ScrollRect* scrollRectAbove(GameObject* hit) const;
    void updateTints(float realDelta);

    World& world_;
    std::vector<Canvas*> canvases_;
    std::vector<Selectable*> selectables_;
    std::vector<Toggle*> toggles_;  // the toggles and scroll bars among them
    std::vector<Scrollbar*> bars_;
    std::vector<ScrollRect*> scrollRects_;
    std::vector<Graphic*> drawList_;
    std::array<Pointer, 11> pointers_{};  // the mouse and ten fingers
    ObjectId selected_{};
    bool dirty_ = true;
    int64_t pass_ = 0;
    size_t laidOut_ = 0;
    int64_t layoutFrame_ = -1;  // time.frameCount at the last pass
};

}  // namespace zest
