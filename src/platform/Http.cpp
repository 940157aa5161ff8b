/*
 * Finds a response header by scanning the list in order, ignoring ASCII case.
 */
#include "platform/Http.hpp"

namespace zest {

std::string HttpResult::header(std::string_view name) const {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const auto& [k, v] : headers) {
        if (k.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < k.size() && same; ++i) same = lower(k[i]) == lower(name[i]);
        // The first match wins, so a repeated header gives its earliest value.
        if (same) return v;
    }
    return "";
}

}  // namespace zest
