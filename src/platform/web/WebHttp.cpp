/*
 * Sends requests through the browser's fetch and hands the answers back later, on the caller's own
 * loop. send files the callback under a new id and starts the fetch; when that ends, the script
 * calls zest_http_done, which rebuilds an HttpResult and queues it through finished; poll then
 * runs the callback. The script reaches the object through one global pointer, so answers go to
 * the WebHttp constructed last, and none is delivered until poll is called.
 */
#include "platform/web/WebHttp.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace {
zest::WebHttp* gHttp = nullptr;

// Headers go in and come back as "name: value" lines. Answers larger than 4 MiB fail.
// clang-format off
EM_JS(void, zest_fetch, (int id, const char* method, const char* url, const char* headers, const char* body,
                         int hasBody, int timeoutMs), {
    function copy(s) {
        // Allocated here and freed by take on the C++ side, one block for each string.
        var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    }
    function done(ok, status, head, text, error) {
        _zest_http_done(id, ok, status, copy(head), copy(text), copy(error));
    }
    var init = {method: UTF8ToString(method), headers: {}, cache: "no-store", credentials: "omit", redirect: "follow"};
    UTF8ToString(headers).split("\n").forEach(function (line) {
        var i = line.indexOf(":");
        // Splits at the first colon, so a value may hold more of them; the empty piece after the
        // last newline has no colon and is skipped.
        if (i > 0) init.headers[line.substring(0, i)] = line.substring(i + 1).trim();
    });
    if (hasBody) init.body = UTF8ToString(body);
    var timer = 0;
    if (typeof AbortController !== "undefined") {
        var abort = new AbortController();
        init.signal = abort.signal;
        timer = setTimeout(function () { abort.abort(); }, timeoutMs);
    }
    var address = UTF8ToString(url);
    fetch(address, init).then(function (r) {
        var head = "";
        r.headers.forEach(function (v, k) { head += k + ": " + v + "\n"; });
        return r.text().then(function (text) {
            // The timer runs until the body is read too, so the timeout covers the whole exchange
            // and not just the wait for the headers.
            clearTimeout(timer);
            if (text.length > 4194304) done(0, 0, "", "", "the answer is larger than 4194304 bytes");
            else done(1, r.status, head, text, "");
        });
    }).catch(function (e) {
        clearTimeout(timer);
        done(0, 0, "", "", e && e.name === "AbortError" ? "timed out" : String(e));
    });
});
// clang-format on

std::string take(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zest_http_done(int id, int ok, int status, char* headers, char* body, char* error) {
    zest::HttpResult r;
    r.ok = ok != 0;
    r.status = status;
    std::string head = take(headers);
    r.body = take(body);
    r.error = take(error);
    if (!r.ok && r.error.empty()) r.error = "fetch failed";
    size_t at = 0;
    while (at < head.size()) {
        size_t end = head.find('\n', at);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(at, end - at);
        at = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Skips the spaces after the colon: in "etag: x" the colon is at 4 and v is 6. A value
        // that is empty or all spaces gives npos and is kept as "".
        size_t v = line.find_first_not_of(' ', colon + 1);
        r.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    if (gHttp) gHttp->finished(id, std::move(r));
}

namespace zest {

WebHttp::WebHttp() { gHttp = this; }
WebHttp::~WebHttp() {
    // A newer WebHttp may have taken the pointer over; it must keep it.
    if (gHttp == this) gHttp = nullptr;
}

void WebHttp::send(const HttpRequest& request, std::function<void(const HttpResult&)> done) {
    int id = next_++;
    waiting_[id] = std::move(done);
    std::string headers;
    for (const auto& [name, value] : request.headers) {
        // The script splits the text at newlines and colons, so such a header would arrive as
        // something else. It is left out and the request still goes.
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) continue;
        headers += name + ": " + value + "\n";
    }
    // fetch refuses a GET or HEAD that carries a body.
    bool hasBody = request.method != "GET" && request.method != "HEAD";
    zest_fetch(id, request.method.c_str(), request.url.c_str(), headers.c_str(), request.body.c_str(), hasBody ? 1 : 0,
               int(request.timeoutSeconds * 1000));
}

void WebHttp::finished(int id, HttpResult result) { done_.emplace_back(id, std::move(result)); }

void WebHttp::poll() {
    if (done_.empty()) return;
    // The queue is emptied before any callback runs, so a callback may call send, and answers
    // queued meanwhile wait for the next poll.
    auto list = std::move(done_);
    done_.clear();
    for (auto& [id, result] : list) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        auto fn = std::move(it->second);
        // Taken out of the map before the call: each callback runs at most once, and may add
        // requests of its own.
        waiting_.erase(it);
        fn(result);
    }
}

}  // namespace zest
