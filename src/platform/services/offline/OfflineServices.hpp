#pragma once
// The offline set, the default of every front end: there is no connection, so every online call
// fails as it would without one, after a frame, and the game plays on its local record.
#include <memory>

#include "platform/services/simulated/SimulatedServices.hpp"

namespace zest::services {

std::unique_ptr<SimulatedServices> offlineServices();

}  // namespace zest::services
