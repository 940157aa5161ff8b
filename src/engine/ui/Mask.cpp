/*
 * Ensures the object has a rectangle and marks the interface dirty when its active state changes.
 */
#include "engine/ui/Mask.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

void Mask::onAttach() { RectTransform::of(gameObject()); }

void Mask::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
