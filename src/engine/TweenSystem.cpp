/*
 * The update ignores both time steps and changes nothing.
 */
#include "engine/TweenSystem.hpp"

namespace zest {

void TweenSystem::update(float, float) {}

}  // namespace zest
