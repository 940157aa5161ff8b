#pragma once
// The headless simulator: the game on the headless backend, driven by JSON commands, one per line,
// each answered with one JSON line. The protocol is in docs/sim.md; this class is also the library
// API that tests and benchmarks use without a process in between.
#include <memory>
#include <string>
#include <string_view>

namespace zest {

class App;
class Http;
class KeyValueStore;
class World;
struct SimOptions;

class Simulator {
public:
    /// Exactly the real time of one simulated frame.
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    /// Builds the platform and the game. Null, with the reason in `error`, when an option cannot be
    /// used (an unreadable settings or services file, an unknown scene).
    /// `network` is the HTTP client for a game server (`serverUrl`); without one a server cannot be used.
    static std::unique_ptr<Simulator> create(const SimOptions& options, std::string& error, Http* network = nullptr);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    /// Runs one command line and returns its reply (one line of JSON, without the newline).
    std::string handle(std::string_view line);
    /// A "quit" command was handled: read no more commands.
    bool quitRequested() const;
    /// Ends the run (flushing the store) unless "quit" already did; false when the flush failed.
    bool finish();

    /// Runs frames of kFrameSeconds, as "step" does.
    void step(int frames);
    /// The kind of simulated ad on screen ("interstitial", "rewarded"), or empty.
    std::string adShowing();
    /// Drives the simulated ad networks as the "ad" command does; false with the reason otherwise.
    bool driveAd(std::string_view event, std::string& error);
    /// Gives the screen another size in pixels, taken at the next frame (a window resized).
    void resizeScreen(int width, int height);
    /// The hash of the game's state that a replay must reach again (the "hash" command).
    std::string stateHash();
    /// The store's contents before the game started, as a JSON object of strings.
    const std::string& initialStore() const;
    App& app();
    World& world();
    KeyValueStore& store();

private:
    struct Impl;
    explicit Simulator(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace zest
