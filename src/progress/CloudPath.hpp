#pragma once
// Paths of player entries in the cloud database: `users` / display name, always exactly one segment
// below `users`. A display name that would change the path, or that the database refuses as a key,
// gives no path: the cloud step is skipped for that player and the record stays local.
#include <optional>
#include <string>
#include <string_view>

namespace zest {

class CloudPath {
public:
    /// The longest key the database accepts, in bytes.
    static constexpr size_t kMaxKeyBytes = 768;

    /// "users/<displayName>", or nothing with the reason in `why` ("the display name is empty", ...).
    static std::optional<std::string> forUser(std::string_view displayName, std::string& why);
};

}  // namespace zest
