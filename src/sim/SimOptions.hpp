#pragma once
// The simulator's command line.
#include <cstdint>
#include <string>
#include <vector>

namespace zest {

struct SimOptions {
    uint64_t seed = 1;
    std::string storePath;     ///< empty: a store in memory
    std::string servicesPath;  ///< empty: offline services
    std::string settingsPath;  ///< empty: the built-in settings
    std::string clock;         ///< ISO UTC time of a fixed clock; empty: the system clock
    int width = 1920;
    int height = 1080;
    std::string scriptPath;    ///< empty: commands from standard input
    std::string scene;         ///< empty: the App's default scene
    bool help = false;

    /// Reads the arguments after the program name; false with a reason in `error` for a bad one.
    static bool parse(const std::vector<std::string>& args, SimOptions& out, std::string& error);
    static const char* usage();
};

}  // namespace zest
