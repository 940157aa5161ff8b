#pragma once
// What a services scenario says: how each kind of call is answered (result, error, after how many
// frames) and the values the services hold. The format is in docs/services.md.
#include <map>
#include <string>
#include <string_view>

#include "platform/services/AuthService.hpp"
#include "platform/services/RemoteConfig.hpp"

namespace zest::services::sim {

/// How one kind of call is answered.
struct Plan {
    std::string result = "ok";
    int frames = 1;
    std::string error;
};

struct Scenario {
    Plan connectivity;
    bool gameSignedIn = false;
    Plan gameSignIn;
    std::string displayName = "Player";
    std::string gameUserId = "g-0001";
    std::string authCode = "sim-auth-code";
    Plan reportScore;
    DependencyStatus dependencies = DependencyStatus::Available;
    int dependencyFrames = 1;
    Plan authSignIn;
    std::string authUserId = "u-0001";
    std::string authDisplayName;  // empty: the game service's display name
    struct Node {
        std::string owner;
        std::string json;
    };
    std::map<std::string, Node> nodes;
    Plan cloudRead, cloudWrite;
    int configDefaultsFrames = 1;
    Plan fetch;
    std::map<std::string, ConfigValue> remoteValues;
    int activateFrames = 1;
    std::string firstInitStatus = "Ready";
    Plan firstLoad;
    bool firstThreaded = false;
    Plan secondLoad;
};

/// Reads a scenario from its JSON text; on a malformed one returns false and says why in `error`.
bool parseScenario(std::string_view text, Scenario& s, std::string& error);

}  // namespace zest::services::sim
