// Fuzz target: the services scenario reader refuses bad scenarios with a reason, and a scenario it
// takes can be played through a few calls.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/services/GameService.hpp"
#include "platform/services/RemoteConfig.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto s = zest::services::SimulatedServices::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!s) {
        if (error.empty()) std::abort();
        return 0;
    }
    auto& sv = s->services();
    sv.game->configure(true, false, false);
    sv.game->authenticate([](bool) {});
    sv.config->fetch(0, [](zest::services::TaskStatus) {});
    s->http().get("https://example.test/", [](const zest::HttpResult&) {});
    for (int i = 0; i < 4; ++i) {
        sv.poll();
        s->http().poll();
    }
    return 0;
}
