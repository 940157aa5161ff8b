/*
 * Ties a drawable to the interface system: attaching and active changes mark the interface dirty,
 * and detaching makes the system forget it. drawColor combines colour, tint and group alpha on
 * demand, leaving the stored colour untouched.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

RectTransform& Graphic::rectTransform() const { return RectTransform::of(gameObject()); }

Color Graphic::drawColor() const {
    Color c = color * tint_;
    c.a *= groupAlpha_;
    return c;
}

void Graphic::onAttach() {
    RectTransform::of(gameObject());
    world().ui().markDirty();
}

void Graphic::onDetach() { world().ui().forget(*this); }

void Graphic::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
