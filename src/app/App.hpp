#pragma once
// The game as the front ends see it. A front end fills a Platform with its backends, makes one App
// and calls `frame` once per displayed frame with the real time that passed; the App never loops or
// blocks on its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zest {

class GameRecorder;
class Platform;
class World;

struct AppOptions {
    uint64_t seed = 1;
    /// Start scene; empty: "Game" when it is registered, else "Demo".
    std::string scene;
    /// Screen size in pixels. 0: the GPU's drawable size, followed every frame (1920×1080 without one).
    int width = 0;
    int height = 0;
    /// Runs once the world exists and before any scene is registered or built (tools attach here).
    std::function<void(World&)> onWorldCreated;
};

class App {
public:
    explicit App(Platform& platform, AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// One frame: HTTP and online service results, the world's frame, the audio mix into the sink,
    /// rendering.
    void frame(float realDeltaSeconds);

    World& world() { return *world_; }
    /// The recording of the game in progress (every front end's games are recorded).
    GameRecorder& recorder() { return *recorder_; }
    const World& world() const { return *world_; }
    Platform& platform() { return platform_; }
    /// The scene asked for at start-up (also when it did not exist and nothing was loaded).
    const std::string& startScene() const { return startScene_; }

private:
    void followScreenSize();
    void mixAudio(float realDeltaSeconds);

    Platform& platform_;
    AppOptions options_;
    std::unique_ptr<GameRecorder> recorder_;  // outlives the world it watches
    std::unique_ptr<World> world_;
    std::string startScene_;
    std::vector<float> mixBuffer_;
};

}  // namespace zest
