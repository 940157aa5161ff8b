/*
 * Gives the object a rectangle on attach and marks the interface dirty when it is switched.
 */
#include "engine/ui/RectMask2D.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

void RectMask2D::onAttach() { RectTransform::of(gameObject()); }

void RectMask2D::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
