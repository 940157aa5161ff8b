/*
 * Lays out the canvases, turns pointers and keys into presses, drags and selection, and keeps the
 * lists of attached widgets. processInput runs one step: layout, touches or mouse, scroll views,
 * navigation keys, then tints. The layout pass walks down from each root canvas, stores matrices
 * and sizes, and fills drawList_, which raycast searches from its end. Registry changes set
 * dirty_, and the next raycast or draw request then lays out again first. Pointers and the
 * selection hold object ids, looked up afresh at each use, because actions may destroy widgets
 * between two events.
 */
#include "engine/ui/UISystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/FrameObserver.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/SafeArea.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/core/World.hpp"

namespace zest {

namespace {
template <class T>
T* enabledComponent(const GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}
template <class T>
T* enabled(T* c) {
    return c && c->enabled() ? c : nullptr;
}
// No canvas group from the object up switches pointers off (read now, not at the last pass).
bool groupsLetPointersIn(const GameObject& obj) {
    // A disabled group has no say. A group that ignores its parents ends the walk, but only after
    // its own flag was read.
    for (const GameObject* o = &obj; o; o = o->parent()) {
        auto* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!g->blocksRaycasts) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}
// Rectangles that don't overlap give a zero size, not a negative one: x 0..10 and 20..30 give x0 =
// 20, x1 = 10 and width 0.
Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
Rect bounding(Rect a, Rect b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
// Keeps the order of the others; a pointer that isn't listed changes nothing.
template <class T>
void erase(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

// What a parent hands down during a layout pass. visit works on its own copy, so siblings all
// start from the same state.
struct UISystem::Frame {
    Affine2 m;
    Vec2 size;
    Vec2 pivot;
    /// The frame's rectangle on the screen: `screen` itself, or that of `screenOf` once laid out
    /// (asked only by a safe area or a mask, so most frames never work it out).
    Rect screen;
    const RectTransform* screenOf = nullptr;
    Rect screenRect() const { return screenOf ? screenOf->screenRect() : screen; }
    float alpha = 1;
    bool clipped = false;
    Rect clip;
    Canvas* canvas = nullptr;
    float scale = 1;
};

UISystem::UISystem(World& world) : world_(world) {
    for (size_t i = 0; i < pointers_.size(); ++i) pointers_[i].id = int(i) - 1;  // -1 is the mouse
}

UISystem::~UISystem() = default;

// [SECTION] registry

void UISystem::addCanvas(Canvas& c) {
    canvases_.push_back(&c);
    dirty_ = true;
}
void UISystem::removeCanvas(Canvas& c) {
    erase(canvases_, &c);
    dirty_ = true;
}
void UISystem::addSelectable(Selectable& s) {
    selectables_.push_back(&s);
    // Toggles and bars are listed by type as well, so forget can go through their links without
    // casting.
    if (auto* t = dynamic_cast<Toggle*>(&s)) toggles_.push_back(t);
    if (auto* b = dynamic_cast<Scrollbar*>(&s)) bars_.push_back(b);
    dirty_ = true;
}
void UISystem::removeSelectable(Selectable& s) {
    erase(selectables_, &s);
    // The cast needs the whole object, so a widget has to be removed before its destructor has run
    // down to the base class.
    if (auto* t = dynamic_cast<Toggle*>(&s)) erase(toggles_, t);
    if (auto* b = dynamic_cast<Scrollbar*>(&s)) erase(bars_, b);
    dirty_ = true;
}
void UISystem::addScrollRect(ScrollRect& s) {
    scrollRects_.push_back(&s);
    dirty_ = true;
}
void UISystem::removeScrollRect(ScrollRect& s) {
    erase(scrollRects_, &s);
    dirty_ = true;
}

// Clears the plain pointers that registered widgets hold to a component that is going away. A new
// link field of this kind in a widget needs its own line here, or it is left dangling.
void UISystem::forget(const Component& c) {
    dirty_ = true;
    const void* p = &c;
    const GameObject* obj = &c.gameObject();
    bool isRect = dynamic_cast<const RectTransform*>(&c) != nullptr;
    for (Selectable* s : selectables_)
        if (s->targetGraphic == p) s->targetGraphic = nullptr;
    // A toggle links an object, not a component, so the loss of that object's RectTransform stands
    // for the loss of the object.
    if (isRect)
        for (Toggle* t : toggles_)
            if (t->graphic == obj) t->graphic = nullptr;
    for (Scrollbar* b : bars_)
        if (b->handleRect == p) b->handleRect = nullptr;
    for (ScrollRect* s : scrollRects_) {
        if (s->content == p) {
            s->content = nullptr;
            s->StopMovement();
        }
        if (s->horizontalScrollbar == p) s->horizontalScrollbar = nullptr;
        if (s->verticalScrollbar == p) s->verticalScrollbar = nullptr;
    }
}

// [SECTION] layout

void UISystem::updateLayout() {
    // Cleared before the walk, so a change flagged while it runs still asks for another pass.
    dirty_ = false;
    ++pass_;
    layoutFrame_ = world_.time.frameCount;
    drawList_.clear();
    laidOut_ = 0;
    // Insertion sort by sorting order, then root order: stable and allocation-free for a few canvases.
    auto before = [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().siblingIndex() < b->gameObject().siblingIndex();
    };
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j) std::swap(canvases_[j], canvases_[j - 1]);

    const Screen& screen = world_.screen;
    for (Canvas* c : canvases_) {
        GameObject& o = c->gameObject();
        // A canvas is a root of the interface unless it sits inside another's rectangles (a canvas
        // hung under a plain object, such as the ad card under the kept ad manager, is a root).
        bool nested = o.parent() && RectTransform::find(*o.parent());
        if (!c->isActiveAndEnabled() || nested || o.destroyed()) continue;
        c->placeRoot();
        Frame f;
        f.canvas = c;
        f.scale = c->scaleFactor();
        f.size = c->size();
        f.pivot = {0.5f, 0.5f};
        // Puts the canvas origin at the screen's centre. With scale 2 on a 1000 x 800 screen,
        // canvas point (10, 0) lands on pixel (520, 400).
        f.m = {f.scale, 0, 0, f.scale, float(screen.width) * 0.5f, float(screen.height) * 0.5f};
        f.screen = {0, 0, float(screen.width), float(screen.height)};
        visit(c->rectTransform(), f, true);
    }
}

// Places one rectangle from its parent's frame, lists its graphic, then visits its children. The
// parent has to come first: children need its final size, pivot and matrix, and the draw list
// needs its graphic below theirs.
void UISystem::visit(RectTransform& rt, const Frame& parent, bool root) {
    GameObject& o = rt.gameObject();
    const RectTransform::Parts& parts = rt.parts();
    Frame f = parent;
    if (root) {
        rt.size_ = parent.size;
    } else {
        SafeArea* safe = enabled(parts.safe);
        if (safe) safe->fit(rt, parent.screenRect());
        Vec2 ref = rt.anchorReference(parent.size, parent.pivot);
        Vec2& local = o.transform().localPosition;
        if (safe) {
            // A safe area sits right on its anchor reference; an offset it had is dropped.
            local = ref;
        } else {
            Vec2 from = rt.measuredFrom(ref, parent.size, parent.pivot);
            // When the parent's size moves the reference from x 100 to 120, a local x of 130
            // becomes 150 and is still 30 away from it.
            if (!(from == ref)) local += ref - from;  // keep the anchored position
        }
        rt.lastRef_ = ref;
        rt.sync_ = RectTransform::Sync::Synced;
        // The stretched part plus the fixed part: a parent 400 wide, anchors 0.25 to 0.75 and a
        // sizeDelta of 20 give 200 + 20 = 220.
        rt.size_ = scale(parent.size, rt.anchorMax - rt.anchorMin) + rt.sizeDelta;
        f.m = parent.m * Affine2::of(o.transform());
        f.pivot = rt.pivot;
    }
    rt.toScreen_ = f.m;
    rt.canvas_ = parent.canvas;
    rt.canvasScale_ = parent.scale;
    rt.laidOutFrame_ = pass_;
    ++laidOut_;
    // Comes after this rectangle's own matrix and size are stored, since the test compares that
    // matrix. The skipped children keep the values of an earlier pass and add nothing to the draw
    // list.
    if (rt.restsOffscreen && restsOffscreen(rt)) return;
    const size_t drawnBefore = drawList_.size();

    if (auto* g = enabled(parts.group)) {
        // Alphas multiply down the tree: 0.5 inside 0.5 shows at 0.25, or at 0.5 when the inner
        // group ignores its parents.
        f.alpha = g->ignoreParentGroups ? g->alpha : f.alpha * g->alpha;
    }
    // Done before the children are visited, so the handle's new anchors count in this same pass.
    if (auto* bar = enabled(parts.bar)) bar->placeHandle();
    if (auto* layout = enabled(parts.layout)) layout->setLayout(rt, parent.size);
    // Read after the layout group has run, so a size it changed is the one the children get.
    f.size = rt.size_;
    f.screenOf = &rt;  // laid out by now: its rectangle is final for the children

    Mask* mask = enabled(parts.mask);
    if (auto* g = enabled(parts.graphic)) {
        g->groupAlpha_ = f.alpha;
        // The graphic is clipped only by masks above it. The clip of a mask on this object is
        // added below, for the children.
        g->clipped_ = parent.clipped;
        g->clip_ = parent.clip;
        g->visible_ = !mask || mask->showMaskGraphic;
        drawList_.push_back(g);
    }
    if (mask || enabled(parts.rectMask)) {
        // Clips are upright screen rectangles, and a mask inside another leaves only the part they
        // share.
        const Rect screen = f.screenRect();
        f.clip = f.clipped ? intersect(f.clip, screen) : screen;
        f.clipped = true;
    }
    for (GameObject* ch : o.children()) {
        if (!ch->activeInHierarchy() || ch->destroyed()) continue;
        // A child without a RectTransform is passed over together with everything below it.
        if (auto* crt = RectTransform::find(*ch)) visit(*crt, f, false);
    }
    if (rt.restsOffscreen) {
        // Joins the screen rectangles of the graphics this subtree has just listed, with the
        // matrix and screen size they were measured under. A subtree that listed none gets no
        // bounds and is walked again on each pass.
        Rect box{};
        for (size_t i = drawnBefore; i < drawList_.size(); ++i) {
            const Rect r = RectTransform::find(drawList_[i]->gameObject())->screenRect();
            box = i == drawnBefore ? r : bounding(box, r);
        }
        rt.subtreeBounds_ = box;
        rt.boundsMatrix_ = rt.toScreen_;
        rt.boundsScreen_ = {float(world_.screen.width), float(world_.screen.height)};
        rt.hasBounds_ = drawList_.size() > drawnBefore;
    }
}

// The recorded box can be reused only while scale, rotation and screen size are unchanged; then a
// move just shifts it. On a screen 1000 wide, a box at x 100 shifted by 950 starts at 1050 and is
// off the right edge.
bool UISystem::restsOffscreen(const RectTransform& rt) const {
    const Affine2& m = rt.toScreen_;
    const Affine2& then = rt.boundsMatrix_;
    const Vec2 screen{float(world_.screen.width), float(world_.screen.height)};
    if (!rt.hasBounds_ || !(screen == rt.boundsScreen_) || m.a != then.a || m.b != then.b || m.c != then.c ||
        m.d != then.d)
        return false;
    const Rect r = rt.subtreeBounds_;
    const float x = r.x + m.tx - then.tx, y = r.y + m.ty - then.ty;
    return x >= screen.x || y >= screen.y || x + r.w <= 0 || y + r.h <= 0;
}

const std::vector<Graphic*>& UISystem::drawList() {
    // Drawing comes after the frame: lay out again what Update, routines and tweens have moved.
    if (dirty_ || layoutFrame_ != world_.time.frameCount) updateLayout();
    return drawList_;
}

// [SECTION] raycasts and selection

GameObject* UISystem::raycast(Vec2 pixel) {
    if (dirty_) updateLayout();
    // Later entries are drawn on top, so the first hit from the end is the topmost graphic.
    for (size_t i = drawList_.size(); i-- > 0;) {
        Graphic* g = drawList_[i];
        if (!g->raycastTarget) continue;
        if (g->clipped_ && !g->clip_.contains(pixel)) continue;
        auto* rt = RectTransform::find(g->gameObject());
        if (!rt) continue;
        Vec2 s = rt->size_;
        // Local space has its origin at the pivot: a 100 x 40 rectangle with a centred pivot spans
        // -50..50 and -20..20. Taking the pixel back through the inverse matrix makes the test
        // hold for rotated and scaled widgets too.
        Rect local{-rt->pivot.x * s.x, -rt->pivot.y * s.y, s.x, s.y};
        if (local.contains(rt->toScreen_.inverse().apply(pixel)) && groupsLetPointersIn(g->gameObject()))
            return &g->gameObject();
    }
    return nullptr;
}

// A negative id asks about the mouse. A finger that is not on the screen now gives false.
bool UISystem::IsPointerOverGameObject(int pointerId) {
    const Input& in = world_.input;
    if (pointerId < 0) return raycast(in.mousePosition()) != nullptr;
    for (int i = 0; i < in.touchCount(); ++i)
        if (in.GetTouch(i).fingerId == pointerId) return raycast(in.GetTouch(i).position) != nullptr;
    return false;
}

GameObject* UISystem::currentSelectedGameObject() const { return world_.find(selected_); }

void UISystem::SetSelectedGameObject(GameObject* obj) { selected_ = obj ? obj->id() : ObjectId{}; }

// Climbs from the graphic that was hit, so a press on a button's label finds the button. An
// enabled widget that is not interactable still ends the search, so nothing above it takes the
// press.
Selectable* UISystem::selectableAbove(GameObject* hit) const {
    for (GameObject* o = hit; o; o = o->parent())
        if (auto* s = enabledComponent<Selectable>(*o)) return s;
    return nullptr;
}

ScrollRect* UISystem::scrollRectAbove(GameObject* hit) const {
    for (GameObject* o = hit; o; o = o->parent())
        if (auto* s = enabledComponent<ScrollRect>(*o)) return s;
    return nullptr;
}

// Presses a widget from code or by key, without a raycast: it works even when something covers the
// widget. `error` may be null and is written only on failure.
bool UISystem::press(GameObject& obj, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = obj.path() + " " + why;
        return false;
    };
    if (obj.destroyed() || !obj.activeInHierarchy()) return fail("is not active");
    Selectable* s = enabledComponent<Selectable>(obj);
    if (!s) return fail("has no button, toggle or scroll bar");
    if (!s->IsInteractable()) return fail("is not interactable");
    if (!groupsLetPointersIn(obj)) return fail("is under a group that lets pointers through");
    // The observer and the selection come before the click, because its actions may change the
    // selection or destroy the object.
    if (world_.observer) world_.observer->pressed(world_, obj);
    SetSelectedGameObject(&obj);
    s->performClick();
    return true;
}

// [SECTION] pointers

UISystem::Pointer& UISystem::pointer(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    // A finger id beyond the table: reuse the first idle finger slot.
    for (size_t i = 1; i < pointers_.size(); ++i)
        if (!pointers_[i].active) {
            // Starts clean, so no press or drag of the slot's former finger carries over.
            pointers_[i] = Pointer{};
            pointers_[i].id = id;
            return pointers_[i];
        }
    return pointers_[1];
}

void UISystem::pointerDown(Pointer& p, Vec2 pos) {
    keyboardFocus_ = false;  // a pointer takes over from the keys
    int id = p.id;
    p = Pointer{};
    p.id = id;
    p.active = true;
    p.position = p.pressPosition = pos;
    GameObject* hit = raycast(pos);
    Selectable* s = hit ? selectableAbove(hit) : nullptr;
    bool takes = s && s->IsInteractable();
    GameObject* chosen = takes ? &s->gameObject() : nullptr;
    // A press on empty space, or on a widget that takes none, clears the selection.
    if (chosen != currentSelectedGameObject()) SetSelectedGameObject(chosen);
    if (takes) {
        p.pressed = s->objectId();
        if (auto* bar = dynamic_cast<Scrollbar*>(s)) {
            p.drag = bar->objectId();
            p.dragIsBar = true;
            // A bar follows from the first touch, without the drag threshold. The return keeps a
            // scroll view above it from being dragged as well.
            p.dragging = true;
            dragBar(*bar, pos);
            return;
        }
    }
    // A button inside a scroll view leaves both `pressed` and `drag` set. pointerMove settles
    // which it is once the pointer has travelled far enough.
    if (hit)
        if (ScrollRect* sr = scrollRectAbove(hit)) p.drag = sr->objectId();
}

void UISystem::pointerMove(Pointer& p, Vec2 pos) {
    p.position = pos;
    if (!p.drag) return;
    GameObject* o = world_.find(p.drag);
    if (p.dragIsBar) {
        auto* bar = o ? o->GetComponent<Scrollbar>() : nullptr;
        // A bar that is switched off or removed in mid-drag lets go for good; the pointer has to
        // press it again.
        if (bar && bar->IsInteractable())
            dragBar(*bar, pos);
        else
            p.drag = {};
        return;
    }
    auto* sr = o ? o->GetComponent<ScrollRect>() : nullptr;
    if (!sr || !sr->isActiveAndEnabled()) {
        p.drag = {};
        return;
    }
    if (!p.dragging) {
        if (Vec2::distance(pos, p.pressPosition) < dragThreshold) return;
        p.dragging = true;
        p.pressed = {};  // a drag is no press
        // Starting from the press point hands the view the whole distance, including the part
        // travelled below the threshold.
        sr->beginDrag(p.pressPosition);
    }
    sr->drag(pos);
}

void UISystem::pointerUp(Pointer& p, Vec2 pos, bool mayClick) {
    // The last movement counts first: it may still cross the threshold, which clears `pressed` and
    // makes this a drag, not a click.
    pointerMove(p, pos);
    Pointer was = p;
    int id = p.id;
    // The slot is freed before endDrag and performClick, so actions they run find the pointer
    // idle. What is still needed is in `was`.
    p = Pointer{};
    p.id = id;
    if (was.drag && was.dragging && !was.dragIsBar)
        if (GameObject* o = world_.find(was.drag))
            if (auto* sr = o->GetComponent<ScrollRect>()) sr->endDrag();
    if (!mayClick || !was.pressed) return;
    GameObject* hit = raycast(pos);
    Selectable* s = hit ? selectableAbove(hit) : nullptr;
    // Clicks only when released over the widget that was pressed, and only if it still takes
    // presses.
    if (s && s->objectId() == was.pressed && s->IsInteractable()) s->performClick();
}

void UISystem::dragBar(Scrollbar& bar, Vec2 pos) {
    bar.setValue(bar.valueAt(pos));
    // Read back after setValue, so the view gets the snapped value: with 5 steps, a pointer at 0.6
    // scrolls it to 0.5.
    float v = bar.value();
    for (size_t i = 0; i < scrollRects_.size(); ++i) {
        ScrollRect* sr = scrollRects_[i];
        if (sr->horizontalScrollbar == &bar) sr->setHorizontalNormalizedPosition(v);
        if (sr->verticalScrollbar == &bar) sr->setVerticalNormalizedPosition(v);
    }
}

void UISystem::processInput() {
    float dt = world_.time.unscaledDeltaTime;
    // Brings positions up to date, so this step's hits are tested against what is there now.
    updateLayout();
    const Input& in = world_.input;
    // While a finger is down the mouse is not read, so one touch can't act as two pointers.
    if (in.touchCount() > 0) {
        for (Pointer& p : pointers_) p.seen = false;
        for (int i = 0; i < in.touchCount(); ++i) {
            const Touch& t = in.GetTouch(i);
            Pointer& p = pointer(t.fingerId);
            switch (t.phase) {
                case TouchPhase::Began: pointerDown(p, t.position); break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    // A finger whose start was not seen here is ignored until it touches down
                    // again.
                    if (p.active) pointerMove(p, t.position);
                    break;
                case TouchPhase::Ended:
                    if (p.active) pointerUp(p, t.position, true);
                    break;
                case TouchPhase::Canceled:
                    if (p.active) pointerUp(p, t.position, false);
                    break;
            }
            p.seen = true;
        }
        // A finger that vanished without an end event is let go at its last position: its drag
        // ends, but it makes no click.
        for (size_t i = 1; i < pointers_.size(); ++i)
            if (pointers_[i].active && !pointers_[i].seen) pointerUp(pointers_[i], pointers_[i].position, false);
    } else {
        for (size_t i = 1; i < pointers_.size(); ++i)
            if (pointers_[i].active) pointerUp(pointers_[i], pointers_[i].position, false);
        Pointer& m = pointers_[0];
        Vec2 pos = in.mousePosition();
        // Move, down, up in this order, so a button pressed and released within one frame still
        // makes a full click.
        if (m.active) pointerMove(m, pos);
        if (in.GetMouseButtonDown(0)) pointerDown(m, pos);
        if (in.GetMouseButtonUp(0) && m.active) pointerUp(m, pos, true);
    }
    // Ticked after the pointers, so a drag or release from this step already counts.
    for (size_t i = 0; i < scrollRects_.size(); ++i) scrollRects_[i]->tick(dt);
    for (int i = 0; i < in.navKeyCount(); ++i) navigate(in.navKey(i));
    updateTints(dt);
}

// [SECTION] keyboard navigation

void UISystem::reachable(std::vector<Selectable*>& out) {
    // Fills `out` with the widgets the keys can choose now. Scroll bars are left out.
    out.clear();
    if (dirty_) updateLayout();
    const Vec2 screen{float(world_.screen.width), float(world_.screen.height)};
    for (Selectable* s : selectables_) {
        if (!s->isActiveAndEnabled() || !s->IsInteractable() || dynamic_cast<Scrollbar*>(s)) continue;
        auto* rt = s->gameObject().GetComponent<RectTransform>();
        if (!rt) continue;
        const Vec2 c = rt->screenRect().center();
        if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) continue;
        // The topmost graphic at the centre has to belong to the widget or to something inside it,
        // so widgets covered by a dialog are not offered.
        GameObject* hit = raycast(c);
        while (hit && hit != &s->gameObject()) hit = hit->parent();
        if (hit) out.push_back(s);
    }
    // Reading order: rows from the top (within a quarter of the smaller widget's height), then left to right.
    auto centre = [](const Selectable* s) { return s->gameObject().GetComponent<RectTransform>()->screenRect().center(); };
    std::stable_sort(out.begin(), out.end(), [&](const Selectable* a, const Selectable* b) {
        const Vec2 ca = centre(a), cb = centre(b);
        // Heights of 40 and 60 give a tolerance of 10, so centres at y 305 and 300 count as one
        // row and x decides.
        const float rowTolerance = 0.25f * std::min(a->gameObject().GetComponent<RectTransform>()->screenRect().h,
                                                    b->gameObject().GetComponent<RectTransform>()->screenRect().h);
        if (std::fabs(ca.y - cb.y) > rowTolerance) return ca.y > cb.y;
        return ca.x < cb.x;
    });
}

void UISystem::navigate(NavKey key) {
    std::vector<Selectable*> widgets;
    reachable(widgets);
    if (widgets.empty()) return;
    GameObject* selected = currentSelectedGameObject();
    auto at = std::find_if(widgets.begin(), widgets.end(), [&](Selectable* s) { return &s->gameObject() == selected; });
    // A selection made by a pointer doesn't count, as pointerDown clears the flag. The next
    // direction key then starts at the first widget, and Submit does nothing.
    const bool hasCurrent = at != widgets.end() && keyboardFocus_;
    if (key == NavKey::Submit) {
        if (hasCurrent) {
            GameObject& obj = (*at)->gameObject();
            press(obj);
            keyboardFocus_ = true;  // the press keeps the keys' selection where it was
        }
        return;
    }
    keyboardFocus_ = true;
    if (!hasCurrent) {
        SetSelectedGameObject(&widgets.front()->gameObject());
        return;
    }
    const size_t i = size_t(at - widgets.begin()), n = widgets.size();
    if (key == NavKey::Next || key == NavKey::Previous) {
        // Wraps at both ends. Adding n first keeps the unsigned index from going below zero: from
        // 0 of 3, Previous gives (0 + 3 - 1) % 3 = 2.
        SetSelectedGameObject(&widgets[key == NavKey::Next ? (i + 1) % n : (i + n - 1) % n]->gameObject());
        return;
    }
    const Vec2 dir = key == NavKey::Up ? Vec2{0, 1} : key == NavKey::Down ? Vec2{0, -1} : key == NavKey::Left ? Vec2{-1, 0} : Vec2{1, 0};
    auto centre = [](const Selectable* s) { return s->gameObject().GetComponent<RectTransform>()->screenRect().center(); };
    const Vec2 from = centre(*at);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : widgets) {
        if (s == *at) continue;
        const Vec2 d = centre(s) - from;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;  // not that way
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // The lowest score wins, and sideways distance counts double: 100 straight ahead scores
        // 100 and beats 60 ahead with 30 aside, which scores 120. A tie stays with the earlier
        // widget in reading order.
        const float score = along + 2 * across;
        if (!best || score < bestScore) best = s, bestScore = score;
    }
    // With nothing in that direction the selection stays where it is.
    if (best) SetSelectedGameObject(&best->gameObject());
}

// Gives the screen rectangle of the widget the keys have selected. On false `out` is left
// untouched.
bool UISystem::focusRect(Rect& out) {
    if (!keyboardFocus_) return false;
    GameObject* selected = currentSelectedGameObject();
    if (!selected || !selected->activeInHierarchy()) return false;
    auto* s = selected->GetComponent<Selectable>();
    auto* rt = selected->GetComponent<RectTransform>();
    if (!s || !rt || !s->IsInteractable()) return false;
    out = rt->screenRect();
    return true;
}

void UISystem::updateTints(float dt) {
    // Rebuilt from the pointers on each step, so no release, cancelled touch or started drag has
    // to clear the flag itself.
    for (Selectable* s : selectables_) s->pressed_ = false;
    for (const Pointer& p : pointers_) {
        if (!p.active || !p.pressed || p.dragging) continue;
        if (GameObject* o = world_.find(p.pressed))
            if (auto* s = o->GetComponent<Selectable>()) s->pressed_ = true;
    }
    // Inactive widgets are skipped, so their fade waits until they are active again.
    for (Selectable* s : selectables_)
        if (s->isActiveAndEnabled()) s->updateTint(dt, false);
}

}  // namespace zest
