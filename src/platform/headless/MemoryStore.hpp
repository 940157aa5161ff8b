#pragma once
// A key-value store held in memory: the simulator's default and the tests'. `flush` has nowhere to
// write, so it always succeeds; `flushCount` lets a test see that the game asked for one.
#include <map>
#include <string>

#include "platform/KeyValueStore.hpp"

namespace zest {

class MemoryStore : public KeyValueStore {
public:
    std::optional<std::string> get(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;
    bool flush() override;
    std::vector<std::string> keys() const override;

    int flushCount() const { return flushes_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
    int flushes_ = 0;
};

}  // namespace zest
