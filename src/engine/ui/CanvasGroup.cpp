/*
 * Asks for the object's RectTransform on attaching and marks the interface dirty when the group's
 * active state changes.
 */
#include "engine/ui/CanvasGroup.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

namespace zest {

void CanvasGroup::onAttach() { RectTransform::of(gameObject()); }

void CanvasGroup::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
