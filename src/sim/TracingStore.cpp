/*
 * Emits the event before forwarding the write, so one that the inner store fails is traced too;
 * with no trace set it only forwards.
 */
#include "sim/TracingStore.hpp"

#include "engine/core/Trace.hpp"

namespace zest {

bool TracingStore::set(std::string_view key, std::string_view value) {
    if (trace_) trace_->emit("store", {{"key", key}});
    return inner_.set(key, value);
}

bool TracingStore::remove(std::string_view key) {
    if (trace_) trace_->emit("store", {{"key", key}, {"removed", true}});
    return inner_.remove(key);
}

}  // namespace zest
