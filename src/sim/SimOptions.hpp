#pragma once
// The simulator's command line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zest {

class World;

struct SimOptions {
    uint64_t seed = 1;
    std::string storePath;     ///< empty: a store in memory
    std::string servicesPath;  ///< empty: offline services
    std::string settingsPath;  ///< empty: the built-in settings
    std::string serverUrl;     ///< non-empty: the online services on this game server (over the settings' value)
    std::string clock;         ///< ISO UTC time of a fixed clock; empty: the system clock
    int width = 1920;
    int height = 1080;
    std::string scriptPath;    ///< empty: commands from standard input
    std::string scene;         ///< empty: the App's default scene
    void (*toolScenes)(World&) = nullptr;  ///< the App's more scenes (the command line gives the tools')
    std::string recordPath;    ///< non-empty: the session's commands are recorded to this file
    std::string replayPath;    ///< non-empty: a recorded session is replayed from this file
    std::string tracePath;     ///< non-empty: every event of the run is written to this file as JSON lines
    bool autoplay = false;     ///< the autoplayer plays `autoplaySeconds` before the commands are read
    double skill = 0.8;        ///< the autoplayer's skill, 0 (clumsy) … 1 (sure)
    double autoplaySeconds = 600;
    bool help = false;

    // Set by a replay from the recording's header instead of from files.
    std::optional<std::string> servicesText;  ///< a services scenario (docs/services.md)
    std::optional<std::string> settingsText;  ///< a JSON object of settings
    std::optional<std::string> storeText;     ///< a JSON object of strings: a memory store's first contents
    /// Runs once the world exists, before the first scene is built (a replay of a game recording
    /// puts the recorded start in place here).
    std::function<void(World&)> prepareWorld;

    /// Reads the arguments after the program name; false with a reason in `error` for a bad one.
    static bool parse(const std::vector<std::string>& args, SimOptions& out, std::string& error);
    static const char* usage();
};

}  // namespace zest
