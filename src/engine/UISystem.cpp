#include "engine/UISystem.hpp"

namespace zest {

void UISystem::processInput() {}

}  // namespace zest
