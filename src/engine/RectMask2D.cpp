/*
 * Asks RectTransform::of for its object when attached, and marks the UI dirty on activation and
 * deactivation.
 */
#include "engine/RectMask2D.hpp"

#include "engine/RectTransform.hpp"
#include "engine/UISystem.hpp"
#include "engine/World.hpp"

namespace zest {

void RectMask2D::onAttach() { RectTransform::of(gameObject()); }

void RectMask2D::onActiveChanged(bool) { world().ui().markDirty(); }

}  // namespace zest
