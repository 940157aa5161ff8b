/*
 * Whether to vibrate is decided anew at each request; while no settings manager exists, the
 * request goes straight through.
 */
#include "game/Haptics.hpp"

#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "ui/SettingsManager.hpp"

namespace zest {

void Haptics::Vibrate(World& world, int milliseconds) {
    if (SettingsManager::instance && !SettingsManager::instance->vibration()) return;  // the player switched it off
    world.platform->vibration->vibrate(milliseconds);
}

}  // namespace zest
