/*
 * Keeps the game's localStorage entries in memory and sends changes out in batches. reload, also
 * run on construction, fills values_ from the browser; get, keys, set and remove work on that map,
 * and the last two also mark the key in dirty_. flush goes through the marks and clears those the
 * browser accepted, so until then a change lives only in memory.
 */
#include "platform/web/WebStore.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(char*, zest_ls_keys, (), {
    try {
        var out = [];
        for (var i = 0; i < localStorage.length; i++) {
            var k = localStorage.key(i);
            // Other scripts of the same origin share this storage, so only keys with the prefix
            // count; "zest:record" is listed as "record".
            if (k !== null && k.indexOf("zest:") === 0) out.push(k.substring(5));
        }
        // reload splits this list at the newlines again, so a key must not contain one.
        var s = out.join("\n");
        var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    } catch (e) { return 0; }
});
EM_JS(char*, zest_ls_get, (const char* key), {
    try {
        var v = localStorage.getItem("zest:" + UTF8ToString(key));
        // 0 means no such key; an empty value still comes back as a block holding just the
        // terminator, so the two stay apart.
        if (v === null) return 0;
        var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) { return 0; }
});
// 1: written; 2: the quota is full; 3: storage is switched off or blocked; 0: another refusal.
EM_JS(int, zest_ls_set, (const char* key, const char* value), {
    try { localStorage.setItem("zest:" + UTF8ToString(key), UTF8ToString(value)); return 1; }
    catch (e) {
        console.warn("localStorage refused a write: " + e);
        if (e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED" || e.code === 22)) return 2;
        if (e && e.name === "SecurityError") return 3;
        return 0;
    }
});
EM_JS(int, zest_ls_remove, (const char* key), {
    try { localStorage.removeItem("zest:" + UTF8ToString(key)); return 1; } catch (e) { return 0; }
});
EM_JS(void, zest_ls_persist, (), {
    try { if (navigator.storage && navigator.storage.persist) navigator.storage.persist(); } catch (e) {}
});
// clang-format on

std::string take(char* p) {
    if (!p) return {};
    std::string s(p);
    std::free(p);
    return s;
}

}  // namespace

namespace zest {

WebStore::WebStore() { reload(); }

void WebStore::reload() {
    values_.clear();
    dirty_.clear();
    std::string all = take(zest_ls_keys());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string key = all.substr(start, end - start);
        // A key that went away after the listing gives null and is skipped.
        if (char* v = zest_ls_get(key.c_str())) values_[key] = take(v);
        start = end + 1;
    }
}

std::optional<std::string> WebStore::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool WebStore::set(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    // There is one mark per key and the last change wins: a set after a remove turns the removal
    // back into a write.
    dirty_[std::string(key)] = false;
    return true;
}

bool WebStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    dirty_[std::string(key)] = true;
    return true;
}

bool WebStore::flush() {
    // The marks stay in place, so the held changes go out with the first flush after the reason is
    // emptied.
    if (!writeNothing_.empty()) {
        failure_ = writeNothing_;
        return false;
    }
    bool ok = true;
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        // A mark of false means set stored a value and no remove followed, so values_ holds the
        // key here.
        int result = it->second ? (zest_ls_remove(it->first.c_str()) != 0 ? 1 : 0)
                                : zest_ls_set(it->first.c_str(), values_[it->first].c_str());
        bool done = result == 1;
        // ok is still true only at the first refusal, so failure_ names that one. The loop goes on
        // regardless, since a removal or a smaller value may still get through when the storage is
        // full.
        if (!done && ok)
            failure_ = result == 2 ? "storage is full" : result == 3 ? "storage is blocked" : "storage is not available";
        if (done) {
            it = dirty_.erase(it);
        } else {
            ok = false;
            ++it;  // kept dirty: a later flush tries again
        }
    }
    if (ok) failure_.clear();
    return ok;
}

std::vector<std::string> WebStore::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

void WebStore::requestPersistence() { zest_ls_persist(); }

}  // namespace zest
