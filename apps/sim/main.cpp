// zest-sim: the game without a window, driven by JSON lines (see docs/sim.md).
#include <iostream>

#include "sim/SimMain.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return zest::runSimulator(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
