// Fuzz target: reading a game recording (outside input on the server) never throws or crashes; a
// text it takes writes back as one it takes again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/GameRecorder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zest::Recording r;
    std::string error;
    if (!zest::Recording::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), r, error)) return 0;
    std::string once = r.toJson();
    zest::Recording again;
    if (!zest::Recording::fromJson(once, again, error) || again.toJson() != once) std::abort();
    return 0;
}
