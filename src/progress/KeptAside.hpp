#pragma once
// Damaged saved texts kept aside in the store, so that a bad record is never lost: each copy goes
// under "<key>.corrupt.<UTC time of keeping>" ("saveData.corrupt.2024-01-01T00:00:00Z", with ".2",
// ".3" ... when the second is taken), and the newest `kLimit` copies stay. A text already kept is
// not kept twice; making room removes the oldest copies and says which. The one copy of earlier
// versions, "<key>.corrupt", is left as it is and counts as kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class KeyValueStore;

class KeptAside {
public:
    static constexpr int kLimit = 5;

    struct Result {
        bool kept = false;     ///< the text is in the store under `key` (now or from before)
        bool already = false;  ///< it was kept before, under `key`
        std::string key;
        std::vector<std::string> removed;  ///< the oldest copies that made room
    };

    /// Keeps `text` aside for `key` at `utcMicros`, flushed; `kept` false when the store refused.
    static Result keep(KeyValueStore& store, std::string_view key, std::string_view text, int64_t utcMicros);
    /// The keys of the copies kept for `key`, oldest first (the earlier single copy not among them).
    static std::vector<std::string> copies(const KeyValueStore& store, std::string_view key);
};

}  // namespace zest
