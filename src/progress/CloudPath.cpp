/*
 * Turns a display name into a database path by accepting it unchanged or refusing it, never by
 * escaping it. The first check that fails fills in the reason; on success the reason is left
 * untouched.
 */
#include "progress/CloudPath.hpp"

namespace zest {

std::optional<std::string> CloudPath::forUser(std::string_view displayName, std::string& why) {
    if (displayName.empty()) {
        why = "the display name is empty";
        return std::nullopt;
    }
    if (displayName.size() > kMaxKeyBytes) {
        why = "the display name is longer than " + std::to_string(kMaxKeyBytes) + " bytes";
        return std::nullopt;
    }
    for (char c : displayName) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where char is
        // signed and count as control characters.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            why = "the display name holds a control character";
            return std::nullopt;
        }
        if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/') {
            why = std::string("the display name holds \"") + c + "\", which the database does not allow in a key";
            return std::nullopt;
        }
    }
    return "users/" + std::string(displayName);
}

}  // namespace zest
