// Fuzz target: reading a stored player record never throws; a text it takes writes back as JSON
// that it takes again to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "progress/User.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zest::User user;
    std::string error;
    if (!user.readJson(std::string_view(reinterpret_cast<const char*>(data), size), error)) return 0;
    std::string once = user.toJson();
    zest::User again;
    if (!again.readJson(once, error) || again.toJson() != once) std::abort();
    return 0;
}
