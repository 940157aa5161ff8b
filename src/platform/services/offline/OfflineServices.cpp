/*
 * Builds a scenario in which the connectivity check, sign-ins, score reports, cloud access, config
 * fetch and ad loads share one failing plan, and lets the simulated services play it.
 */
#include "platform/services/offline/OfflineServices.hpp"

#include "platform/services/simulated/Scenario.hpp"

namespace zest::services {

using sim::Plan;
using sim::Scenario;

std::unique_ptr<SimulatedServices> offlineServices() {
    Scenario s;
    Plan fail{"failed", 1, "no connection"};
    s.connectivity = fail;
    s.gameSignIn = fail;
    s.reportScore = fail;
    // The prerequisites check passes, so the failure comes from the sign-in itself.
    s.dependencies = DependencyStatus::Available;
    s.authSignIn = fail;
    s.cloudRead = fail;
    s.cloudWrite = fail;
    s.fetch = fail;
    s.firstInitStatus = "Offline";
    s.firstLoad = fail;
    s.secondLoad = fail;
    return SimulatedServices::fromScenario(s);
}

}  // namespace zest::services
