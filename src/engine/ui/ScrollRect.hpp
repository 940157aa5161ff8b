#pragma once
// A scroll view: `content` (a child of the view rectangle, usually a viewport with a mask) is dragged
// within it along the enabled axes. Released, it glides on with `inertia` and slows down by
// `decelerationRate` per second; dragged past an end it stretches back (Elastic) or stops there
// (Clamped). Positions read and set as normalised values: 0 shows the left (bottom) end of the
// content, 1 the right (top) end.
//
// Paging: with `pageCount` of 2 or more, the content is that many pages along the paging axis
// (horizontal when enabled, else vertical; page 0 is the left or the top end). A released drag
// settles on the nearest page, or on the next one in the direction of a fast flick; scrollToPage,
// nextPage and previousPage glide there in `snapDuration` (real time, so it works while paused).
#include <cstdint>

#include "engine/core/GameObject.hpp"
#include "engine/ui/UIEvent.hpp"

namespace zest {

class RectTransform;
class Scrollbar;

class ScrollRect final : public Component {
    ZEST_COMPONENT(ScrollRect)
public:
    enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        ///< seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< share of the speed left after one second
    Scrollbar* horizontalScrollbar = nullptr;
    Scrollbar* verticalScrollbar = nullptr;
    int pageCount = 0;
    float snapDuration = 0.25f;     ///< seconds of the glide to a page (easing out)
    float flickSpeed = 600;         ///< canvas units per second that turn a release into a page step
    UIEvent<Vec2> onValueChanged;

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void setNormalizedPosition(Vec2 n);
    float horizontalNormalizedPosition() const { return normalized(0); }
    void setHorizontalNormalizedPosition(float n) { setNormalized(0, n); }
    float verticalNormalizedPosition() const { return normalized(1); }
    void setVerticalNormalizedPosition(float n) { setNormalized(1, n); }
    /// Content speed in canvas units per second.
    Vec2 velocity() const { return velocity_; }
    void StopMovement();
    bool dragging() const { return dragging_; }

    // ---- paging
    /// The page nearest to the current position (the target page while gliding).
    int currentPage() const;
    void scrollToPage(int page, bool animate = true);
    void nextPage() { scrollToPage(currentPage() + 1); }
    void previousPage() { scrollToPage(currentPage() - 1); }
    /// Normalised position of a page along the paging axis.
    float pagePosition(int page) const;

    // ---- driven by the interface's pointers and its frame step
    void beginDrag(Vec2 pixel);
    void drag(Vec2 pixel);
    void endDrag();
    void tick(float realDelta);

    void fields(FieldVisitor& in) override;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    int pagingAxis() const { return horizontal ? 0 : 1; }
    float normalized(int axis) const;
    void setNormalized(int axis, float n);
    RectTransform* view() const;
    /// Lower-left corner and size of the content and of the view, in the view's space.
    bool bounds(Vec2& contentMin, Vec2& contentSize, Rect& viewRect) const;
    /// How far the content must move to come back within its limits.
    Vec2 boundsOffset(Vec2 contentMin, Vec2 contentSize, Rect viewRect) const;
    void moveContent(Vec2 delta);
    void syncScrollbars();

    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 velocity_{};
    Vec2 prevPosition_{};
    bool snapping_ = false;
    float snapFrom_ = 0;  // content's lower edge along the paging axis when the glide began
    float snapT_ = 0;
    int targetPage_ = 0;
    int dragStartPage_ = 0;
    Vec2 lastNormalized_{};
    bool ticked_ = false;  // lastNormalized_ holds a position (the first tick reports nothing)
};

}  // namespace zest
