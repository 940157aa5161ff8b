#include "play/BladeManager.hpp"

#include "engine/Inspect.hpp"

namespace zest {

bool BladeManager::inspect(Inspector& in) const {
    in.field("pressing", pressing);
    return true;
}

}  // namespace zest
