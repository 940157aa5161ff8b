#pragma once
// Base of the widgets a pointer presses (buttons, toggles, scroll bars). A widget takes presses while
// it is `interactable`, active and enabled, and no canvas group above it says otherwise. Its target
// graphic is tinted by state (normal, pressed, disabled), fading over `fadeDuration` of real time, so
// it reacts while the game is paused. The colour the game gives the graphic is left alone: the tint
// multiplies it.
#include <cstdint>

#include "engine/core/GameObject.hpp"

namespace zest {

class Graphic;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  ///< seconds of real time
};

class Selectable : public Component {
public:
    enum class Transition : uint8_t { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    /// The graphic the transition tints; the object's own graphic when left null.
    Graphic* targetGraphic = nullptr;

    Selectable() = default;
    Selectable(const Selectable& o);

    /// Takes presses now: interactable, active and enabled, allowed by every canvas group above.
    bool IsInteractable() const;
    /// A pointer holds it down.
    bool isPressed() const { return pressed_; }

    void fields(FieldVisitor& in) override;

protected:
    /// A completed press (down and up over this widget), or a press from code.
    virtual void performClick() {}
    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool nowActive) override;

private:
    friend class UISystem;
    void updateTint(float realDelta, bool instant);
    bool pressed_ = false;
    Color tintFrom_ = Color::white();
    Color tintTo_ = Color::white();
    Color tintNow_ = Color::white();
    float tintTime_ = 0;
};

}  // namespace zest
