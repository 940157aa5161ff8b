/*
 * Maps a bar's value to its handle's anchors, and a screen point back to a value. Both directions
 * rest on the same handle share and the same reversal, so a change to one has to be matched in the
 * other.
 */
#include "engine/ui/Scrollbar.hpp"

#include <cmath>

#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/RectTransform.hpp"

namespace zest {

// With 5 steps n is 4, so 0.6 becomes round(2.4) / 4 = 0.5. A count of 1 stays continuous, which
// also avoids dividing by zero.
float Scrollbar::quantize(float v) const {
    v = clamp01(v);
    if (numberOfSteps > 1) {
        float n = float(numberOfSteps - 1);
        v = std::round(v * n) / n;
    }
    return v;
}

void Scrollbar::setValue(float v) {
    v = quantize(v);
    // Compared after snapping, so moves within one step run no actions.
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(v);
}

void Scrollbar::SetValueWithoutNotify(float v) { value_ = quantize(v); }

void Scrollbar::placeHandle() {
    if (!handleRect) return;
    float s = clamp01(size);
    float start = value_ * (1 - s);
    if (reversed()) start = 1 - s - start;
    int axis = vertical() ? 1 : 0;
    Vec2 lo{0, 0}, hi{1, 1};
    (axis ? lo.y : lo.x) = start;
    (axis ? hi.y : hi.x) = start + s;
    handleRect->anchorMin = lo;
    handleRect->anchorMax = hi;
    handleRect->sizeDelta = {0, 0};
    handleRect->setAnchoredPosition({0, 0});
}

float Scrollbar::valueAt(Vec2 pixel) const {
    if (!handleRect || !handleRect->gameObject().parent()) return value_;
    auto* track = handleRect->gameObject().parent()->GetComponent<RectTransform>();
    if (!track) return value_;
    Rect r = track->rect();
    Vec2 p = track->screenToLocal(pixel);
    bool v = vertical();
    float length = v ? r.h : r.w;
    float s = clamp01(size);
    float travel = length * (1 - s);
    if (travel <= 0) return value_;
    // Taking off half the handle puts its centre under the pointer: on a track 200 long with size
    // 0.2, a point 100 along gives (100 - 20) / 160 = 0.5.
    float along = (v ? p.y - r.y : p.x - r.x) - length * s * 0.5f;
    float t = clamp01(along / travel);
    return reversed() ? 1 - t : t;
}

void Scrollbar::fields(FieldVisitor& in) {
    Selectable::fields(in);
    in.link(handleRect);
    in.part(onValueChanged);
}

}  // namespace zest
