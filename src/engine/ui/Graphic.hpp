#pragma once
// Something the interface draws (an image, a text). Its colour is the one the game sets; what is
// drawn is `drawColor()`: that colour times the tint of a widget's state (pressed, disabled) with the
// alpha of the canvas groups above multiplied in. A graphic with `raycastTarget` catches pointers:
// it is what "the pointer is over the interface" means.
#include "engine/core/GameObject.hpp"

namespace zest {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    bool additive = false;  ///< adds its light to what lies under it (images: glows, shines)

    Graphic() = default;
    Graphic(const Graphic& o) : Component(o), color(o.color), raycastTarget(o.raycastTarget), additive(o.additive) {}

    RectTransform& rectTransform() const;
    /// Colour × tint, alpha × the groups' alpha (as of the last layout pass).
    Color drawColor() const;
    /// The tint a widget's transition gives this graphic (white when none).
    Color tint() const { return tint_; }
    /// Product of the canvas groups' alpha above (last layout pass).
    float groupAlpha() const { return groupAlpha_; }
    /// Inside a mask: drawing and pointers are limited to `clipRect()`, in screen pixels.
    bool clipped() const { return clipped_; }
    Rect clipRect() const { return clip_; }
    /// False for the graphic of a Mask that hides it: it still catches pointers but is not drawn.
    bool visible() const { return visible_; }

protected:
    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool nowActive) override;

private:
    friend class UISystem;
    friend class Selectable;
    Color tint_ = Color::white();
    float groupAlpha_ = 1;
    bool clipped_ = false;
    bool visible_ = true;
    Rect clip_{};
};

}  // namespace zest
