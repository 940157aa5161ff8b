// zest-soak: a long run of autoplayed games checking memory and object counts (see Soak.hpp).
#include <cstdlib>
#include <iostream>
#include <string>

#include "Soak.hpp"

// Reads name and value pairs over the defaults of SoakOptions, runs the soak and turns the outcome
// into the exit status: 0 for no faults, 1 for faults, 2 for a command line it cannot use.
int main(int argc, char** argv) {
    zest::SoakOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option needs a value, so a name in last place, even --help, ends here.
        if (i + 1 >= argc) {
            std::cerr << "usage: zest-soak [--frames N] [--sessions N] [--long-frames N] [--seed N] [--skill S] [--dir DIR]\n";
            return 2;
        }
        std::string v = argv[++i];
        // Text that is not a number reads as 0, which the check after the loop refuses.
        if (a == "--frames") o.frames = std::atoll(v.c_str());
        else if (a == "--sessions") o.sessions = std::atoi(v.c_str());
        else if (a == "--long-frames") o.longFrames = std::atoll(v.c_str());
        else if (a == "--seed") o.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--skill") o.skill = std::atof(v.c_str());
        else if (a == "--dir") o.directory = v;
        else {
            std::cerr << "zest-soak: unknown option " << a << "\n";
            return 2;
        }
    }
    if (o.frames < 1 || o.sessions < 1) {
        std::cerr << "zest-soak: --frames and --sessions need whole numbers from 1 up\n";
        return 2;
    }
    // Progress goes to standard error, so the report on standard output can be redirected by
    // itself.
    zest::SoakReport r = zest::Soak::run(o, std::cerr);
    zest::Soak::print(r, std::cout);
    return r.faults.empty() ? 0 : 1;
}
