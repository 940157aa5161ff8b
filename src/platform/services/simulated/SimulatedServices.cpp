/*
 * Builds the whole set of simulated services around one shared state and hands it out behind a
 * single interface. A scenario arrives as a file, as JSON text or ready-made; each form passes to
 * the next, ending in one object that owns everything. The caller drives the queue through the
 * poll function of the service set.
 */
#include "platform/services/simulated/SimulatedServices.hpp"

#include "platform/TextFile.hpp"
#include "platform/services/Services.hpp"
#include "platform/services/simulated/Scenario.hpp"
#include "platform/services/simulated/SimAds.hpp"
#include "platform/services/simulated/SimAnalytics.hpp"
#include "platform/services/simulated/SimAuth.hpp"
#include "platform/services/simulated/SimCloud.hpp"
#include "platform/services/simulated/SimGameService.hpp"
#include "platform/services/simulated/SimHttp.hpp"
#include "platform/services/simulated/SimRemoteConfig.hpp"

namespace zest::services {

using namespace sim;

namespace {

// shared_ is declared first because the services are built with references to it; it is
// constructed before them and destroyed after them.
class Impl : public SimulatedServices {
public:
    explicit Impl(const Scenario& sc)
        : http_(shared_), game_(shared_), auth_(shared_, game_), cloud_(shared_), config_(shared_), ads_(shared_) {
        // The services already exist here, so their constructors cannot rely on scenario values.
        // The starting sign-in state is read from it next, which fixes the order of these two
        // lines.
        shared_.sc = sc;
        game_.startSignedIn();
        services_.setCommon(game_, auth_, cloud_, config_, analytics_, push_);
        services_.firstAds = &ads_;
        services_.secondAds = &ads_;
        services_.placeholderAds = &ads_;
        // Drives the shared queue alone; the HTTP object has to be polled separately. The lambda
        // holds this, so the object must stay at one address.
        services_.poll = [this] { shared_.queue.poll(); };
    }
    Services& services() override { return services_; }
    Http& http() override { return http_; }
    AdDriver& ads() override { return ads_; }
    void setTrace(Trace* t) override { shared_.trace = t; }
    void setClock(std::function<int64_t()> c) override { shared_.clock = std::move(c); }

private:
    Shared shared_;
    SimHttp http_;
    SimGameService game_;
    SimAuth auth_;
    SimCloud cloud_;
    SimRemoteConfig config_;
    SimAnalytics analytics_;
    SimPush push_;
    SimAds ads_;
    Services services_;
};

}  // namespace

std::unique_ptr<SimulatedServices> SimulatedServices::fromScenario(const sim::Scenario& scenario) {
    return std::make_unique<Impl>(scenario);
}

std::unique_ptr<SimulatedServices> SimulatedServices::fromJson(std::string_view text, std::string& error) {
    Scenario sc;
    if (!parseScenario(text, sc, error)) return nullptr;
    return fromScenario(sc);
}

std::unique_ptr<SimulatedServices> SimulatedServices::fromFile(const std::string& path, std::string& error) {
    std::string text;
    if (!readTextFile(path, text)) {
        error = "cannot read services scenario " + path;
        return nullptr;
    }
    auto s = fromJson(text, error);
    // Puts the path before the parser's message, as in "a.json: reason".
    if (!s) error = path + ": " + error;
    return s;
}

}  // namespace zest::services
