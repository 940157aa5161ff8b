// Fuzz target: the settings reader keeps its defaults on any bad file and never throws.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zest::Settings s;
    std::string before = s.get("connectivityUrl");
    std::string error;
    bool ok = s.loadJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!ok && s.get("connectivityUrl") != before) std::abort();  // a refused file changes nothing
    if (!ok && error.empty()) std::abort();
    return 0;
}
