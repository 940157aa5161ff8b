#pragma once
// The key-value store of the browser: localStorage, under a "zest:" prefix. Writes are held until
// `flush`; a refused write (a full quota, storage switched off) makes `flush` report failure and the
// value stays in memory for this run.
#include <map>

#include "platform/KeyValueStore.hpp"

namespace zest {

class WebStore : public KeyValueStore {
public:
    WebStore();
    std::optional<std::string> get(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;
    bool flush() override;
    std::vector<std::string> keys() const override;
    std::string failure() const override { return failure_; }
    /// Reads every key of the game from localStorage again, dropping changes not yet flushed
    /// (another tab wrote the record meanwhile).
    void reload();
    /// While `why` is not empty nothing is written: every flush is refused, saying `why`.
    void writeNothing(std::string why) { writeNothing_ = std::move(why); }
    /// Asks the browser to keep our storage when space runs low (navigator.storage.persist).
    static void requestPersistence();

private:
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, bool, std::less<>> dirty_;  // key -> removed
    std::string failure_;
    std::string writeNothing_;
};

}  // namespace zest
