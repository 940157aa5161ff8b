#include "sim/SimMain.hpp"

#include <fstream>
#include <iostream>

#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest {

int runSimulator(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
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
    if (!options.scriptPath.empty()) {
        script.open(options.scriptPath, std::ios::binary);
        if (!script) {
            err << "zest-sim: cannot read script " << options.scriptPath << "\n";
            return 2;
        }
    }
    std::istream& commands = options.scriptPath.empty() ? in : script;

    auto sim = Simulator::create(options, error);
    if (!sim) {
        err << "zest-sim: " << error << "\n";
        return 2;
    }
    std::string line;
    while (!sim->quitRequested() && std::getline(commands, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines separate nothing
        out << sim->handle(line) << '\n';
        out.flush();
    }
    if (!sim->finish()) {
        err << "zest-sim: the store could not be flushed\n";
        return 1;
    }
    return 0;
}

}  // namespace zest
