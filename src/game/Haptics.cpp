#include "game/Haptics.hpp"

#include "engine/core/World.hpp"
#include "platform/Platform.hpp"

namespace zest {

void Haptics::Vibrate(World& world, int milliseconds) {
    if (world.platform && world.platform->vibration) world.platform->vibration->vibrate(milliseconds);
}

}  // namespace zest
