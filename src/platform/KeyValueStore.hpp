#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

/// String values by key. Writes are held until `flush`, which makes them durable; both report
/// failure (a full browser quota, a read-only disk) instead of pretending.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    virtual bool has(std::string_view key) const { return get(key).has_value(); }
    virtual bool set(std::string_view key, std::string_view value) = 0;
    virtual bool remove(std::string_view key) = 0;
    virtual bool flush() = 0;
    virtual std::vector<std::string> keys() const = 0;
    /// Why the last refused write or flush was refused, in words for the player ("storage is
    /// full"), or "" when the last flush worked (or nothing was refused yet).
    virtual std::string failure() const { return {}; }
};

}  // namespace zest
