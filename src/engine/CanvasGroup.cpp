/*
 * Calls RectTransform::of for its object on attaching, and marks the UI dirty when switched on or
 * off alike.
 */
#include "engine/CanvasGroup.hpp"

#include "engine/RectTransform.hpp"
#include "engine/UISystem.hpp"
#include "engine/World.hpp"

namespace zest {

void CanvasGroup::onAttach() { RectTransform::of(gameObject()); }

void CanvasGroup::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
