/*
 * Runs a whole simulator session, from the command line to the exit code. Options are parsed
 * first, a replay's header is then read into the same options, and only after that is the
 * simulator built. Commands come from the recording, the script or the given input; each of their
 * lines goes through one lambda that records it, runs it and prints the reply. The last flush
 * decides between exit codes 0 and 1.
 */
#include "sim/SimMain.hpp"

#include <fstream>
#include <iostream>

#include <cmath>

#include "sim/SessionRecording.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest {

int runSimulator(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                 Http* network) {
    SimOptions options;
    std::string error;
    if (!SimOptions::parse(args, options, error)) {
        err << "zest-sim: " << error << "\n" << SimOptions::usage();
        return 2;
    }
    if (options.help) {
        out << SimOptions::usage();
        return 0;
    }
    std::ifstream script;
    if (!options.replayPath.empty()) {
        script.open(options.replayPath, std::ios::binary);
        std::string header;
        // Taking the header with getline leaves the stream at the second line, so the command loop
        // reads the rest of the recording.
        if (!script || !std::getline(script, header)) {
            err << "zest-sim: cannot read recording " << options.replayPath << "\n";
            return 2;
        }
        if (!SessionRecording::readHeader(header, options, error)) {
            err << "zest-sim: " << options.replayPath << ": " << error << "\n";
            return 2;
        }
    } else if (!options.scriptPath.empty()) {
        script.open(options.scriptPath, std::ios::binary);
        if (!script) {
            err << "zest-sim: cannot read script " << options.scriptPath << "\n";
            return 2;
        }
    }
    std::istream& commands = options.scriptPath.empty() && options.replayPath.empty() ? in : script;

    std::ofstream record;
    if (!options.recordPath.empty() && !SessionRecording::prepare(options, error)) {
        err << "zest-sim: " << error << "\n";
        return 2;
    }
    auto sim = Simulator::create(options, error, network);
    if (!sim) {
        err << "zest-sim: " << error << "\n";
        return 2;
    }
    // The truncating open waits until the simulator exists: the header needs its initial store,
    // and a failed start returns before this point.
    if (!options.recordPath.empty()) {
        record.open(options.recordPath, std::ios::binary | std::ios::trunc);
        record << SessionRecording::header(options, sim->initialStore()) << '\n';
        record.flush();
        if (!record) {
            err << "zest-sim: cannot write recording " << options.recordPath << "\n";
            return 2;
        }
    }
    // Each command is recorded before it runs, so a session that ends badly can still be replayed.
    auto run = [&](const std::string& line) {
        if (record.is_open()) {
            record << line << '\n';
            record.flush();
        }
        out << sim->handle(line) << '\n';
        out.flush();
    };
    if (options.autoplay)
        run("{\"cmd\":\"autoplay\",\"frames\":" + std::to_string(std::llround(options.autoplaySeconds * 60.0)) + "}");
    std::string line;
    // Quit is tested before getline, so the session ends without waiting for another line of
    // input.
    while (!sim->quitRequested() && std::getline(commands, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines separate nothing
        run(line);
    }
    // A replay ends with the hash of the state it reached.
    if (!options.replayPath.empty()) out << sim->handle("{\"cmd\":\"hash\"}") << '\n';
    // After "quit" this returns the remembered result of that flush, so a failed one still gives
    // exit code 1.
    if (!sim->finish()) {
        err << "zest-sim: the store could not be flushed\n";
        return 1;
    }
    return 0;
}

}  // namespace zest
