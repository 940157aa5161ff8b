#pragma once
// A recorded session: a header line with everything the game's start depends on (seed, clock,
// screen size, scene, settings, services scenario, the store's first contents), then the commands
// exactly as they were given, one per line. Replaying it runs the same commands on the same start
// and so reaches the same state (docs/sim.md, "Recording and replay").
#include <string>

#include "sim/SimOptions.hpp"

namespace zest {

class SessionRecording {
public:
    /// Completes the options of a session about to be recorded: the services and settings files are
    /// read into the options (so the recording does not depend on them later) and a missing clock is
    /// fixed at the current time. False with the reason when a file cannot be read.
    static bool prepare(SimOptions& options, std::string& error);
    /// The header line (without the newline) of a recording made with these options.
    static std::string header(const SimOptions& options, const std::string& initialStore);
    /// Reads a header line into the options; false with the reason for a line that is not one.
    static bool readHeader(const std::string& line, SimOptions& options, std::string& error);
};

}  // namespace zest
