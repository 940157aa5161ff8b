/*
 * Awake claims the static `instance` or destroys its own object. OnDestroy and the destructor
 * release the claim only if they hold it, so a dying duplicate leaves the survivor registered.
 */
#include "audio/DontDestroy.hpp"

#include "engine/core/World.hpp"

namespace zest {

DontDestroy* DontDestroy::instance = nullptr;

DontDestroy::~DontDestroy() {
    if (instance == this) instance = nullptr;
}

void DontDestroy::Awake() {
    if (!instance) {
        instance = this;
        world().DontDestroyOnLoad(gameObject());
    } else if (instance != this) {
        world().Destroy(gameObject());
    }
}

void DontDestroy::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace zest
