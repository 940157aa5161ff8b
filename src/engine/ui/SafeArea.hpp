#pragma once
// Fits its rectangle into the screen's safe area (free of notches and rounded corners): each layout
// pass sets the anchors so that the rectangle covers exactly `Screen::safeArea`, with no size delta
// and no offset. Put it on a full-screen child of the canvas and lay the interface out inside it.
#include "engine/core/GameObject.hpp"

namespace zest {

class RectTransform;

class SafeArea final : public Component {
    ZEST_COMPONENT(SafeArea)
public:
    /// Sets the anchors of `rt` for a parent that covers `parentScreen` (pixels).
    void fit(RectTransform& rt, Rect parentScreen) const;

protected:
    void onAttach() override;
};

}  // namespace zest
