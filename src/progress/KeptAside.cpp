/*
 * Stores a damaged text under a key built from the time of keeping, after looking for the same
 * text among the copies already there. The new copy is written before old ones are removed, and
 * the flush at the end decides whether it counts as kept.
 */
#include "progress/KeptAside.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "platform/KeyValueStore.hpp"

namespace zest {

namespace {

std::string prefixOf(std::string_view key) { return std::string(key) + ".corrupt."; }

std::string timeText(int64_t utcMicros) {
    // Rounds down for times before 1970 too, where plain division would round up toward zero.
    std::time_t secs = std::time_t(utcMicros / 1000000 - (utcMicros % 1000000 < 0 ? 1 : 0));
    std::tm t{};
    gmtime_r(&secs, &t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &t);
    return buf;
}

// "<time>" or "<time>.<n>" after the prefix: the time, then the number (1 for none).
std::tuple<std::string, long> orderOf(const std::string& rest) {
    size_t z = rest.find('Z');
    if (z == std::string::npos || z + 1 >= rest.size()) return {rest, 1};
    // Skips the Z and the dot, so "2024-01-01T00:00:00Z.10" gives 10. Compared as a number it
    // sorts after ".2", which comparing text would get wrong.
    return {rest.substr(0, z + 1), std::strtol(rest.c_str() + z + 2, nullptr, 10)};
}

}  // namespace

std::vector<std::string> KeptAside::copies(const KeyValueStore& store, std::string_view key) {
    const std::string prefix = prefixOf(key);
    std::vector<std::string> out;
    for (std::string& k : store.keys())
        if (k.size() > prefix.size() && k.compare(0, prefix.size(), prefix) == 0) out.push_back(std::move(k));
    std::sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
        return orderOf(a.substr(prefix.size())) < orderOf(b.substr(prefix.size()));
    });
    return out;
}

KeptAside::Result KeptAside::keep(KeyValueStore& store, std::string_view key, std::string_view text, int64_t utcMicros) {
    Result r;
    std::vector<std::string> kept = copies(store, key);
    std::string earlier = std::string(key) + ".corrupt";
    // The earlier single copy joins only the search for an equal text; it is taken out again
    // below, so it neither counts toward the limit nor gets removed.
    kept.insert(kept.begin(), earlier);
    for (const std::string& k : kept) {
        if (store.get(k) == text) {
            r.kept = r.already = true;
            r.key = k;
            return r;
        }
    }
    kept.erase(kept.begin());
    const std::string base = prefixOf(key) + timeText(utcMicros);
    r.key = base;
    for (int n = 2; store.has(r.key); ++n) r.key = base + "." + std::to_string(n);
    // When the store refuses the text, this returns before any older copy is removed.
    if (!store.set(r.key, text)) return r;
    // Leaves room for the new copy: with 5 older ones the first is removed and the loop stops at
    // 4, making 5 in all.
    for (size_t i = 0; int(kept.size() - i) >= kLimit; ++i) {
        store.remove(kept[i]);
        r.removed.push_back(kept[i]);
    }
    r.kept = store.flush();
    return r;
}

}  // namespace zest
