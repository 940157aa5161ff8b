#pragma once
// The root of an interface tree. It covers the whole screen; its size in canvas units follows from a
// reference resolution: canvas units become pixels by the scale factor, a blend (in log space) of
// the width ratio and the height ratio of the screen to the reference, so layouts made at 1920×1080
// keep their proportions from 4:3 tablets to 21:9 phones. `Expand` instead takes the smaller ratio,
// so a layout made for the reference shows whole at every aspect (with room to spare on one axis).
//
// The canvas also places its root object so that one canvas unit lands on the main camera's world
// exactly where its pixels are drawn: the Transform of any interface object then gives its world
// position, and `transform().setPosition(world)` puts an element over a point of the play field.
//
// Canvases are drawn in order of `sortingOrder`, then in the order of the root objects; within a
// canvas later siblings draw over earlier ones and children over their parents.
#include <cstdint>

#include "engine/core/GameObject.hpp"

namespace zest {

class RectTransform;

class Canvas final : public Component {
    ZEST_COMPONENT(Canvas)
public:
    enum class ScaleMode : uint8_t {
        ConstantPixelSize,    ///< one canvas unit is `constantScaleFactor` pixels
        ScaleWithScreenSize,  ///< fits the reference resolution (see above)
    };
    enum class ScreenMatchMode : uint8_t {
        MatchWidthOrHeight,  ///< blend by `matchWidthOrHeight`
        Expand,              ///< the canvas is at least the reference on both axes: all of it shows
        Shrink,              ///< the canvas is at most the reference on both axes: the screen is filled
    };
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height; between, a blend of both.
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1;
    int sortingOrder = 0;

    /// Pixels per canvas unit on the current screen.
    float scaleFactor() const;
    /// The screen in canvas units.
    Vec2 size() const;
    /// Puts the root object onto the camera (see above); the layout pass does it each time.
    void placeRoot();
    RectTransform& rectTransform() const;

protected:
    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool nowActive) override;
};

}  // namespace zest
