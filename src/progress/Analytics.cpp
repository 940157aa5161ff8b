/*
 * Sends one event name to two receivers, first the world's trace and then the platform's analytics
 * service, with the same text.
 */
#include "progress/Analytics.hpp"

#include <string>

#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Analytics.hpp"
#include "platform/services/Services.hpp"

namespace zest {

void Analytics::Log(World& world, std::string_view name) {
    world.trace.emit("analytics", {{"name", name}});
    world.platform->services->analytics->logEvent(std::string(name));
}

}  // namespace zest
