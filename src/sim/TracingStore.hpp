#pragma once
// A key-value store that reports every write as a "store" trace event with its "key" (a removal also
// carries "removed": true), then passes it on. The simulator wraps the real store in it, so the game
// just calls the platform.
#include "platform/KeyValueStore.hpp"

namespace zest {

class Trace;

class TracingStore : public KeyValueStore {
public:
    explicit TracingStore(KeyValueStore& inner) : inner_(inner) {}
    void setTrace(Trace* trace) { trace_ = trace; }

    std::optional<std::string> get(std::string_view key) const override { return inner_.get(key); }
    bool has(std::string_view key) const override { return inner_.has(key); }
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;
    bool flush() override { return inner_.flush(); }
    std::vector<std::string> keys() const override { return inner_.keys(); }
    std::string failure() const override { return inner_.failure(); }

private:
    KeyValueStore& inner_;
    Trace* trace_ = nullptr;
};

}  // namespace zest
