// zest-sim: the game without a window, driven by JSON lines (see docs/sim.md). Native builds reach a
// game server (--server) through libcurl.
#include <iostream>

#include "sim/SimMain.hpp"
#ifdef ZEST_HAVE_CURL
#include "platform/curl/CurlHttp.hpp"
#endif

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
#ifdef ZEST_HAVE_CURL
    zest::CurlHttp network;
    zest::Http* http = &network;
#else
    zest::Http* http = nullptr;
#endif
    return zest::runSimulator(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr, http);
}
