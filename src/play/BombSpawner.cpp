#include "play/BombSpawner.hpp"

#include "engine/Inspect.hpp"

namespace zest {

bool BombSpawner::inspect(Inspector& in) const {
    in.field("ActivateBombSpawner", ActivateBombSpawner);
    return true;
}

}  // namespace zest
