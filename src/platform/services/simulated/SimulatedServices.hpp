#pragma once
// Online services played from a scenario: each call succeeds or fails as the scenario says, with the
// values it gives, after the number of frames it gives. The offline set (the default of every front
// end, services/offline/) is the scenario in which there is no connection. The scenario format is in
// docs/services.md; its reader, the queue and worker, each service and the ad networks have files of
// their own beside this one.
//
// Ads shown by these networks are placeholders: their `AdDriver` (also `Services::placeholderAds`)
// tells who shows them (a card in the game, or a test) that one opened, and takes the outcome.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Http.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/Services.hpp"
#include "platform/services/ServiceSet.hpp"

namespace zest {
class Trace;
}

namespace zest::services {

namespace sim {
struct Scenario;
}

class SimulatedServices : public ServiceSet {
public:
    /// Reads a scenario; on a malformed one returns null and says why in `error`.
    static std::unique_ptr<SimulatedServices> fromJson(std::string_view text, std::string& error);
    static std::unique_ptr<SimulatedServices> fromFile(const std::string& path, std::string& error);
    static std::unique_ptr<SimulatedServices> fromScenario(const sim::Scenario& scenario);
    // The connectivity check's HTTP answers come from the scenario too: the network is never used.
};

}  // namespace zest::services
