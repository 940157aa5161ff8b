/*
 * Answers from an ordered map, so keys come out sorted and nothing outlives the object.
 */
#include "platform/headless/MemoryStore.hpp"

namespace zest {

std::optional<std::string> MemoryStore::get(std::string_view key) const {
    // The map's transparent comparator takes the string_view directly, without building a string
    // for the lookup.
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::set(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::string(value));
    else
        it->second.assign(value);
    return true;
}

// Removing an absent key succeeds too: afterwards the key is gone either way.
bool MemoryStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    return true;
}

bool MemoryStore::flush() {
    ++flushes_;
    return true;
}

std::vector<std::string> MemoryStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

}  // namespace zest
