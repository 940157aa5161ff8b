/*
 * Decides whether a widget takes presses, registers it with the world's UISystem while it is
 * attached, and fades the tint of its graphic. UISystem sets the pressed flag and then calls
 * updateTint, which picks the target colour from that flag and IsInteractable.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"

namespace zest {

// Copies the settings only: the copy starts unpressed, with its fade at white.
Selectable::Selectable(const Selectable& o)
    : Component(o), interactable(o.interactable), transition(o.transition), colors(o.colors), targetGraphic(o.targetGraphic) {}

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (GameObject* o = &gameObject(); o; o = o->parent()) {
        RectTransform* rt = RectTransform::find(*o);
        CanvasGroup* g = rt ? rt->parts().group : o->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        // Tested before ignoreParentGroups, so a group that ignores its parents still has its own
        // say.
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void Selectable::fields(FieldVisitor& in) { in.link(targetGraphic); }

void Selectable::onAttach() {
    RectTransform::of(gameObject());
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    world().ui().addSelectable(*this);
}

void Selectable::onDetach() {
    UISystem& ui = world().ui();
    // Taken off the list first, so forget goes through the remaining widgets only.
    ui.removeSelectable(*this);
    ui.forget(*this);
}

void Selectable::onActiveChanged(bool) { world().ui().markDirty(); }

void Selectable::updateTint(float realDelta, bool instant) {
    if (!targetGraphic)  // a graphic added after the widget
        if (auto* rt = RectTransform::find(gameObject())) targetGraphic = rt->parts().graphic;
    if (transition != Transition::ColorTint || !targetGraphic) return;
    Color target = !IsInteractable() ? colors.disabledColor : pressed_ ? colors.pressedColor : colors.normalColor;
    target = {target.r * colors.colorMultiplier, target.g * colors.colorMultiplier, target.b * colors.colorMultiplier,
              target.a * colors.colorMultiplier};
    // A new target restarts the fade from the colour shown now, so a press released halfway
    // through fades back without a jump.
    if (!(target == tintTo_)) {
        tintFrom_ = tintNow_;
        tintTo_ = target;
        tintTime_ = 0;
    }
    if (instant || colors.fadeDuration <= 0) {
        tintNow_ = tintTo_;
    } else {
        tintTime_ += realDelta;
        tintNow_ = Color::lerp(tintFrom_, tintTo_, clamp01(tintTime_ / colors.fadeDuration));
    }
    targetGraphic->tint_ = tintNow_;
}

}  // namespace zest
