#pragma once
// What a port provides: the list of the outside world's kinds the game reaches. Front ends (apps/)
// choose the backends and fill this in; nothing in the game includes a backend. The kinds the game
// reaches (store, HTTP, vibration, clock, online services) start as do-nothing ones, so game code
// never tests them: a store that keeps nothing, HTTP without a connection, no vibrator, the system's
// clock and a set of services that each fail at once.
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
/// The set of do-nothing online services (services/Services.hpp): each of their calls fails at once.
Services& noServices();
}  // namespace services

/// A store that keeps nothing: every read finds nothing, every write and flush is refused.
KeyValueStore& noStore();
/// HTTP without a connection: every request fails at once with "no connection".
Http& noHttp();
/// No vibrator.
Vibration& noVibration();
/// The system's clock.
Clock& systemTime();

class Platform {
public:
    LogSink* log = nullptr;
    KeyValueStore* store = &noStore();
    Http* http = &noHttp();
    Vibration* vibration = &noVibration();
    Clock* clock = &systemTime();
    AudioSink* audio = nullptr;
    Gpu* gpu = nullptr;
    Window* window = nullptr;  ///< null where there is nothing to switch (the simulator)
    services::Services* services = &services::noServices();
    Settings settings;
    /// What the system asks for, until the player's own settings say otherwise: less motion (the
    /// browser's prefers-reduced-motion) and the user's language ("de-DE", "en").
    bool prefersReducedMotion = false;
    std::string language;
};

}  // namespace zest
