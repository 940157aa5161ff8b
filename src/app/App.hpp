#pragma once
// The game as the front ends see it. A front end fills a Platform with its backends, makes one App
// and calls `frame` once per displayed frame with the real time that passed; the App never loops or
// blocks on its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class GameRecorder;
class Platform;
class World;

/// A recorded game played for the player to watch, in a world of its own, a recorded frame at a
/// time (made by `AppOptions::watchedGame`).
class WatchedGame {
public:
    virtual ~WatchedGame() = default;
    virtual World& world() = 0;
    /// Plays the next recorded frame; false once the frames up to the recorded game over are played.
    virtual bool step() = 0;
    /// Recorded frames played so far.
    virtual int64_t frame() const = 0;
    /// The recorded frame in which the watched game's mode was chosen.
    virtual int64_t gameFrame() const = 0;
    /// The real time the next recorded frame was given, in seconds (0 after the last).
    virtual float nextFrameSeconds() const = 0;
    /// A frame of its world without recorded input (after the recorded game over).
    virtual void idle(float realDeltaSeconds) = 0;
};

struct AppOptions {
    uint64_t seed = 1;
    /// Start scene; empty: "Game" when it is registered, else "Demo".
    std::string scene;
    /// Screen size in pixels. 0: the GPU's drawable size, followed every frame (1920×1080 without one).
    int width = 0;
    int height = 0;
    /// Runs once the world exists and before any scene is registered or built (tools attach here).
    std::function<void(World&)> onWorldCreated;
    /// Registers more scenes beside the game's (`registerToolScenes`); null: the game's alone.
    void (*toolScenes)(World&) = nullptr;
    /// Makes a recorded game to watch from a recording's text, or null with the reason; without it
    /// nothing can be watched.
    std::function<std::unique_ptr<WatchedGame>(std::string_view recordingJson, std::string& error)> watchedGame;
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

    /// Shows a recorded game (its JSON text, `title` whose game it is) from the next frame on. The
    /// player's world stands still meanwhile (no frame, no input, no service answer reaches it, so
    /// its record, its services and the recording of its own play go on afterwards as if nothing
    /// had happened); the watched game plays in a world of its own in recorded time, unseen up to
    /// shortly before its mode choice, with its controls hidden under a "Watching: <title>" banner.
    /// A tap, a click or the back key ends it, or a moment after its game over; then `finished("")`
    /// is called, or `finished(reason)` when it could not be shown. False when this app shows no
    /// recorded games or shows one already.
    bool watch(std::string recordingJson, std::string title, std::function<void(const std::string&)> finished);
    bool watching() const { return watch_ != nullptr; }
    /// The watched game, null when none is shown (also while one waits for the next frame).
    WatchedGame* watched();
    const std::string& watchTitle() const;
    /// The world on the screen: the watched game's while one is shown, else the player's.
    World& shownWorld();

private:
    void followScreenSize();
    void mixAudio(World& world, float realDeltaSeconds);
    void startWatch();
    void watchFrame(float realDeltaSeconds);
    void endWatch(const std::string& why);

    struct Watch;
    std::unique_ptr<Watch> watch_;

    Platform& platform_;
    AppOptions options_;
    std::unique_ptr<GameRecorder> recorder_;  // outlives the world it watches
    std::unique_ptr<World> world_;
    std::string startScene_;
    std::vector<float> mixBuffer_;
};

}  // namespace zest
