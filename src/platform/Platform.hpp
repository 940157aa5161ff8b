#pragma once
// What a port provides: the list of the outside world's kinds the game reaches. Front ends (apps/)
// choose the backends and fill this in; nothing in the game includes a backend.
#include <string>

#include "platform/AudioSink.hpp"
#include "platform/Clock.hpp"
#include "platform/Gpu.hpp"
#include "platform/Http.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/LogSink.hpp"
#include "platform/Settings.hpp"
#include "platform/Vibration.hpp"
#include "platform/Window.hpp"

namespace zest {

namespace services {
struct Services;
}

class Platform {
public:
    LogSink* log = nullptr;
    KeyValueStore* store = nullptr;
    Http* http = nullptr;
    Vibration* vibration = nullptr;
    Clock* clock = nullptr;
    AudioSink* audio = nullptr;
    Gpu* gpu = nullptr;
    Window* window = nullptr;  ///< null where there is nothing to switch (the simulator)
    services::Services* services = nullptr;
    Settings settings;
    /// What the system asks for, until the player's own settings say otherwise: less motion (the
    /// browser's prefers-reduced-motion) and the user's language ("de-DE", "en").
    bool prefersReducedMotion = false;
    std::string language;
};

}  // namespace zest
