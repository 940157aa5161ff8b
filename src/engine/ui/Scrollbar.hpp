#pragma once
// A scroll bar: a handle sliding along its track (the handle's parent rectangle). `value` 0..1 puts
// the handle at the start..end of the track in `direction`; `size` is the handle's share of the track.
// With `numberOfSteps` of 2 or more the value snaps to that many evenly spaced stops. Dragging on the
// bar moves the handle under the pointer and runs `onValueChanged` on each change. A bar linked to a
// ScrollRect follows the view and scrolls it.
#include <cstdint>

#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

namespace zest {

class RectTransform;

class Scrollbar final : public Selectable {
    ZEST_COMPONENT(Scrollbar)
public:
    enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    float size = 0.2f;
    int numberOfSteps = 0;
    UIEvent<float> onValueChanged;

    Scrollbar() = default;
    Scrollbar(const Scrollbar&) = default;

    float value() const { return value_; }
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    /// The value that puts the handle's centre under a screen point (as of the last layout pass).
    float valueAt(Vec2 pixel) const;
    /// Sets the handle's anchors from the value and size (the layout pass does it each time).
    void placeHandle();

    void fields(FieldVisitor& in) override;

private:
    float quantize(float v) const;
    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float value_ = 0;
};

}  // namespace zest
