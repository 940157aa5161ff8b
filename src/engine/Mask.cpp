/*
 * Attaching calls RectTransform::of for the object; any change of active state marks the UI dirty.
 */
#include "engine/Mask.hpp"

#include "engine/RectTransform.hpp"
#include "engine/UISystem.hpp"
#include "engine/World.hpp"

namespace zest {

void Mask::onAttach() { RectTransform::of(gameObject()); }

void Mask::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
