/*
 * Scrolls a content rectangle inside its parent, the view, by drag, inertia, elastic return or
 * page snap. The drag methods turn pointer pixels into content positions; tick measures the speed
 * during a drag and afterwards either advances a snap or lets the content coast and return to its
 * limits. Limits, normalized positions and pages all derive from bounds, which gives the content's
 * lower-left corner in the view's space. endDrag needs the velocity_ gathered by earlier ticks to
 * recognise a flick.
 */
#include "engine/ui/ScrollRect.hpp"

#include <cmath>

#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/UISystem.hpp"

namespace zest {

namespace {
// How far an overstretched view follows the finger: less and less the further it goes.
float rubber(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result approaches viewSize as the pull grows: 100 units over in a view of 400 gives
    // about 48, with the sign of over kept.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
float& axisOf(Vec2& v, int a) { return a ? v.y : v.x; }
}  // namespace

ScrollRect::ScrollRect(const ScrollRect& o)
    : Component(o),
      content(o.content),
      horizontal(o.horizontal),
      vertical(o.vertical),
      movementType(o.movementType),
      elasticity(o.elasticity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      horizontalScrollbar(o.horizontalScrollbar),
      verticalScrollbar(o.verticalScrollbar),
      pageCount(o.pageCount),
      snapDuration(o.snapDuration),
      flickSpeed(o.flickSpeed),
      onValueChanged(o.onValueChanged) {}

void ScrollRect::onAttach() {
    RectTransform::of(gameObject());
    world().ui().addScrollRect(*this);
}

void ScrollRect::onDetach() { world().ui().removeScrollRect(*this); }

void ScrollRect::fields(FieldVisitor& in) {
    in.link(content);
    in.link(horizontalScrollbar);
    in.link(verticalScrollbar);
    in.part(onValueChanged);
}

RectTransform* ScrollRect::view() const {
    if (!content || !content->gameObject().parent()) return nullptr;
    return content->gameObject().parent()->GetComponent<RectTransform>();
}

bool ScrollRect::bounds(Vec2& contentMin, Vec2& contentSize, Rect& viewRect) const {
    RectTransform* v = view();
    if (!v) return false;
    viewRect = v->rect();
    // Including localScale keeps the limits right for zoomed content.
    contentSize = scale(content->size(), content->transform().localScale);
    contentMin = content->transform().localPosition - scale(content->pivot, contentSize);
    return true;
}

// Gives the move that brings the content back within its limits, zero when it is inside them. For
// a view from 0 to 100 and content 300 long, the lower edge may lie from -200 to 0, so an edge at
// 30 yields -30.
Vec2 ScrollRect::boundsOffset(Vec2 cMin, Vec2 cSize, Rect vr) const {
    Vec2 offset{};
    for (int a = 0; a < 2; ++a) {
        float viewMin = a ? vr.y : vr.x;
        float hidden = axisOf(cSize, a) - (a ? vr.h : vr.w);
        float lo, hi;
        if (hidden >= 0) {
            lo = viewMin - hidden;
            hi = viewMin;
        } else {  // smaller than the view: held where its pivot puts it
            lo = hi = viewMin - axisOf(content->pivot, a) * hidden;
        }
        float m = axisOf(cMin, a);
        axisOf(offset, a) = std::clamp(m, lo, hi) - m;
    }
    return offset;
}

float ScrollRect::normalized(int a) const {
    Vec2 cMin, cSize;
    Rect vr;
    if (!bounds(cMin, cSize, vr)) return 0;
    float viewMin = a ? vr.y : vr.x;
    float hidden = axisOf(cSize, a) - (a ? vr.h : vr.w);
    if (hidden <= 0) return viewMin > axisOf(cMin, a) ? 1.0f : 0.0f;
    return (viewMin - axisOf(cMin, a)) / hidden;
}

// Inverse of normalized: with content 300 long in a view of 100, n 0.25 puts the content's lower
// edge 50 below the view's. n is not clamped, so a value outside 0 to 1 goes past the edge.
void ScrollRect::setNormalized(int a, float n) {
    snapping_ = false;
    axisOf(velocity_, a) = 0;
    Vec2 cMin, cSize;
    Rect vr;
    if (!bounds(cMin, cSize, vr)) return;
    float viewMin = a ? vr.y : vr.x;
    float hidden = axisOf(cSize, a) - (a ? vr.h : vr.w);
    float wanted = viewMin - n * hidden;
    axisOf(content->transform().localPosition, a) += wanted - axisOf(cMin, a);
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
    setNormalized(0, n.x);
    setNormalized(1, n.y);
}

void ScrollRect::StopMovement() {
    velocity_ = {};
    snapping_ = false;
}

float ScrollRect::pagePosition(int page) const {
    if (pageCount < 2) return 0;
    float t = float(std::clamp(page, 0, pageCount - 1)) / float(pageCount - 1);
    // Vertical pages count from the top, where the normalized position is 1: page 1 of 5 is at
    // 0.75, against 0.25 on axis 0.
    return pagingAxis() == 0 ? t : 1 - t;
}

int ScrollRect::currentPage() const {
    if (pageCount < 2) return 0;
    if (snapping_) return targetPage_;
    float n = normalized(pagingAxis());
    float t = pagingAxis() == 0 ? n : 1 - n;
    return std::clamp(int(std::lround(t * float(pageCount - 1))), 0, pageCount - 1);
}

void ScrollRect::scrollToPage(int page, bool animate) {
    if (pageCount < 2) return;
    page = std::clamp(page, 0, pageCount - 1);
    if (!animate) {
        setNormalized(pagingAxis(), pagePosition(page));
        return;
    }
    velocity_ = {};
    targetPage_ = page;
    snapping_ = true;
    snapT_ = 0;
    Vec2 cMin, cSize;
    Rect vr;
    if (bounds(cMin, cSize, vr)) snapFrom_ = axisOf(cMin, pagingAxis());
}

void ScrollRect::beginDrag(Vec2 pixel) {
    RectTransform* v = view();
    if (!v) return;
    dragging_ = true;
    snapping_ = false;
    velocity_ = {};
    // Read after snapping_ is cleared, so that it reflects where the content stands and not the
    // page it was heading for.
    dragStartPage_ = currentPage();
    pointerStart_ = v->screenToLocal(pixel);
    contentStart_ = content->transform().localPosition;
    prevPosition_ = contentStart_;
}

void ScrollRect::drag(Vec2 pixel) {
    RectTransform* v = view();
    if (!dragging_ || !v) return;
    Vec2 d = v->screenToLocal(pixel) - pointerStart_;
    // Starting from contentStart_ on each call, not from the last position, keeps the rubber
    // resistance from compounding.
    Vec2 pos = contentStart_;
    if (horizontal) pos.x += d.x;
    if (vertical) pos.y += d.y;
    Vec2& local = content->transform().localPosition;
    local = pos;
    if (movementType == MovementType::Unrestricted) return;
    Vec2 cMin, cSize;
    Rect vr;
    bounds(cMin, cSize, vr);
    Vec2 off = boundsOffset(cMin, cSize, vr);
    if (movementType == MovementType::Clamped) {
        local += off;
        return;
    }
    // off leads back to the limit; holding back its rubber part leaves the content about 48 units
    // over for a pull of 100 in a view of 400.
    if (off.x != 0) local.x += off.x - rubber(off.x, vr.w);
    if (off.y != 0) local.y += off.y - rubber(off.y, vr.h);
}

void ScrollRect::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    if (pageCount < 2) return;
    int a = pagingAxis();
    int page = currentPage();
    float speed = axisOf(velocity_, a);
    // Content moving left (or up) shows the pages after.
    int forward = a == 0 ? (speed < 0 ? 1 : -1) : (speed > 0 ? 1 : -1);
    // A flick adds a page only if the drag has not already reached another one; scrollToPage
    // clamps the result at both ends.
    if (std::fabs(speed) >= flickSpeed && page == dragStartPage_) page += forward;
    scrollToPage(page);
}

void ScrollRect::moveContent(Vec2 delta) { content->transform().localPosition += delta; }

void ScrollRect::tick(float dt) {
    if (!content || !isActiveAndEnabled()) return;
    Vec2 cMin, cSize;
    Rect vr;
    if (!bounds(cMin, cSize, vr)) return;
    Vec2 pos = content->transform().localPosition;
    if (dragging_) {
        // Blending smooths uneven pointer steps: at dt 0.02 a fifth of the new speed is taken, and
        // a finger held still lets the speed fade before release.
        if (dt > 0) velocity_ = Vec2::lerp(velocity_, (pos - prevPosition_) / dt, std::min(dt * 10, 1.0f));
        prevPosition_ = pos;
    } else if (snapping_) {
        int a = pagingAxis();
        float hidden = axisOf(cSize, a) - (a ? vr.h : vr.w);
        float viewMin = a ? vr.y : vr.x;
        float goal = viewMin - pagePosition(targetPage_) * hidden;  // content's lower edge at the page
        snapT_ = snapDuration > 0 ? std::min(1.0f, snapT_ + dt / snapDuration) : 1.0f;
        float u = 1 - snapT_;
        float eased = 1 - u * u * u;  // cubic ease-out
        if (snapT_ >= 1) snapping_ = false;
        Vec2 d{};
        axisOf(d, a) = lerp(snapFrom_, goal, eased) - axisOf(cMin, a);
        moveContent(d);
    } else {
        Vec2 off = movementType == MovementType::Unrestricted ? Vec2{} : boundsOffset(cMin, cSize, vr);
        Vec2 d{};
        for (int a = 0; a < 2; ++a) {
            if (!(a ? vertical : horizontal)) {
                axisOf(velocity_, a) = 0;
                continue;
            }
            float o = axisOf(off, a);
            if (movementType == MovementType::Elastic && o != 0) {
                // The exponential makes the return independent of frame rate: with elasticity 0.1
                // and dt 0.02 about a third of the offset closes. An offset under half a unit is
                // closed at once, since the decay alone would only creep towards zero.
                float k = elasticity > 0 ? 1 - std::exp(-2 * dt / elasticity) : 1;
                axisOf(d, a) = std::fabs(o) < 0.5f ? o : o * k;
                axisOf(velocity_, a) = 0;
            } else if (inertia) {
                float& v = axisOf(velocity_, a);
                // decelerationRate is the share of speed left after one second, whatever the tick
                // length.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                axisOf(d, a) = v * dt;
            } else {
                axisOf(velocity_, a) = 0;
            }
        }
        moveContent(d);
        if (movementType == MovementType::Clamped) {
            // Measured again because the move above made the earlier bounds out of date.
            bounds(cMin, cSize, vr);
            Vec2 o = boundsOffset(cMin, cSize, vr);
            if (o.x != 0) velocity_.x = 0;
            if (o.y != 0) velocity_.y = 0;
            moveContent(o);
        }
    }
    syncScrollbars();
    Vec2 n = normalizedPosition();
    if (!(n == lastNormalized_)) {
        // A change found on the first tick is recorded without notifying, so listeners are not
        // called for the starting position.
        bool first = !ticked_;
        lastNormalized_ = n;
        if (!first) onValueChanged.invoke(n);
    }
    ticked_ = true;
}

void ScrollRect::syncScrollbars() {
    Vec2 cMin, cSize;
    Rect vr;
    if (!bounds(cMin, cSize, vr)) return;
    if (horizontalScrollbar) {
        // A view of 100 over content 400 wide gives 0.25; content without width gives a
        // full-length bar.
        horizontalScrollbar->size = cSize.x > 0 ? clamp01(vr.w / cSize.x) : 1;
        horizontalScrollbar->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (verticalScrollbar) {
        verticalScrollbar->size = cSize.y > 0 ? clamp01(vr.h / cSize.y) : 1;
        verticalScrollbar->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

}  // namespace zest
