#pragma once
// Interface rectangles. Every interface object under a Canvas carries one. A rectangle is placed
// inside its parent's rectangle by two anchors (fractions of the parent, equal for a point, apart to
// stretch), a pivot (a fraction of its own rectangle), an anchored position (the pivot's offset from
// the anchors' reference point, in canvas units) and a size delta (its size beyond the anchors'
// span). Local rotation and scale come from the object's Transform.
//
// One place, two views: the Transform's localPosition is where the pivot stands in the parent's
// space (origin at the parent's pivot), and anchoredPosition is the same place measured from the
// anchors. Either may be written: moving the Transform (a tween of the local position, a placement at
// a world position) moves the rectangle, and setAnchoredPosition writes the Transform. When the
// parent's size, the anchors or the pivot change, the layout pass keeps the anchored position (a
// button anchored to the right edge stays there when the screen widens).
//
// The screen geometry (screenRect, screenMatrix, ...) is that of the last layout pass, which runs in
// each frame's input step and when the drawing takes the draw list (UISystem).
#include "engine/core/GameObject.hpp"

namespace zest {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class Mask;
class RectMask2D;
class SafeArea;
class Scrollbar;

/// 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    /// The inverse map; the zero map when this one is singular (a scale of 0).
    Affine2 inverse() const;
    /// The local matrix of a transform: translate · rotate · scale.
    static Affine2 of(const Transform& t);
};

/// Component-wise product.
constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

class RectTransform final : public Component {
    ZEST_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    /// For a panel that slides out of sight and back (the shop): while everything drawn in its
    /// subtree lies wholly off the screen, the layout pass lays out this rectangle alone and leaves
    /// the rest as it was (not laid out, drawn or hit). Where the subtree was is known from the last
    /// pass that laid it out; the panel may move, but while its scale, rotation or the screen
    /// changes it is laid out in full.
    bool restsOffscreen = false;

    RectTransform() = default;
    RectTransform(const RectTransform& o);

    /// The object's rectangle, added when it has none.
    static RectTransform& of(GameObject& obj);
    /// The object's rectangle or null (quicker than GetComponent).
    static RectTransform* find(const GameObject& obj);

    // ---- placement, computed now from the parents' current values
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    void setAnchoredPositionX(float x) { setAnchoredPosition({x, anchoredPosition().y}); }
    void setAnchoredPositionY(float y) { setAnchoredPosition({anchoredPosition().x, y}); }
    /// Size in canvas units: the anchors' span of the parent plus sizeDelta.
    Vec2 size() const;
    /// Sets sizeDelta so that the size becomes `s` with the current anchors.
    void setSize(Vec2 s);
    /// The rectangle in its own space: the pivot at the origin.
    Rect rect() const;
    /// Fills the parent: anchors at its corners, no size delta, no offset.
    void stretch();
    /// Point anchors at `anchor` (and the pivot there too), at `position` from it, of size `s`.
    void place(Vec2 anchor, Vec2 position, Vec2 s);

    // ---- as of the last layout pass
    /// Local space (canvas units) to screen pixels, origin at the bottom left.
    const Affine2& screenMatrix() const { return toScreen_; }
    /// Bounding box on the screen in pixels.
    Rect screenRect() const;
    /// Bounding box in canvas units, origin at the canvas's lower-left corner.
    Rect canvasRect() const;
    /// Corners on the screen in pixels: bottom-left, top-left, top-right, bottom-right.
    void screenCorners(Vec2 out[4]) const;
    /// A screen point in this rectangle's local space.
    Vec2 screenToLocal(Vec2 pixel) const { return toScreen_.inverse().apply(pixel); }
    bool containsScreenPoint(Vec2 pixel) const { return rect().contains(screenToLocal(pixel)); }
    /// The canvas this rectangle was laid out under, or null if it was not reached.
    Canvas* canvas() const { return canvas_; }
    /// Pixels per canvas unit of that canvas.
    float canvasScale() const { return canvasScale_; }

    void copied(const CloneMap& map) override;

protected:
    void onDetach() override;

private:
    friend class UISystem;
    friend class LayoutGroup;
    friend class Selectable;
    /// The interface parts on the same object, found once (components are only ever added).
    struct Parts {
        Canvas* canvas = nullptr;
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        LayoutGroup* layout = nullptr;
        Mask* mask = nullptr;
        RectMask2D* rectMask = nullptr;
        SafeArea* safe = nullptr;
        Scrollbar* bar = nullptr;
    };
    const Parts& parts() const;
    Vec2 anchorReference(Vec2 parentSize, Vec2 parentPivot) const;
    /// The reference point the current localPosition is measured from (see Sync).
    Vec2 measuredFrom(Vec2 ref, Vec2 parentSize, Vec2 parentPivot) const;
    /// Size and pivot of the parent rectangle (the canvas for a root), now.
    bool parentGeometry(Vec2& size, Vec2& pivot) const;

    Affine2 toScreen_{};
    Vec2 size_{};  // size at the last pass
    // What the Transform's localPosition is measured from until the next layout pass:
    enum class Sync : uint8_t {
        Fresh,   // a new rectangle: from the default anchors and pivot (the parent's centre)
        Keep,    // the root of a copy: from wherever the current anchors put it (kept as it is)
        Synced,  // from lastRef_, the reference point of the last pass or setAnchoredPosition
    };
    Vec2 lastRef_{};
    Sync sync_ = Sync::Fresh;
    Canvas* canvas_ = nullptr;
    float canvasScale_ = 1;
    int64_t laidOutFrame_ = -1;
    // With restsOffscreen: the screen box of the subtree's graphics at the last pass that laid it
    // out, with this rectangle's matrix and the screen's size then (`hasBounds_` once there is one).
    Rect subtreeBounds_{};
    Affine2 boundsMatrix_{};
    Vec2 boundsScreen_{};
    bool hasBounds_ = false;
    mutable Parts parts_;
    mutable size_t partsScanned_ = 0;  // component count when parts_ was filled
};

}  // namespace zest
