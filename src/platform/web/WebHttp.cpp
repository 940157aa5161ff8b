#include "platform/web/WebHttp.hpp"

#include <emscripten.h>

namespace {
zest::WebHttp* gHttp = nullptr;

// clang-format off
EM_JS(void, zest_fetch, (int id, const char* url), {
    var done = Module.cwrap("zest_http_done", null, ["number", "number", "number", "string"]);
    fetch(UTF8ToString(url), {cache: "no-store", mode: "no-cors"})
        .then(function (r) { done(id, 1, r.status, ""); })
        .catch(function (e) { done(id, 0, 0, String(e)); });
});
// clang-format on
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zest_http_done(int id, int ok, int status, const char* error) {
    if (!gHttp) return;
    zest::HttpResult r;
    r.ok = ok != 0;
    r.status = status;
    if (!r.ok) r.error = error ? error : "fetch failed";
    gHttp->finished(id, std::move(r));
}

namespace zest {

WebHttp::WebHttp() { gHttp = this; }
WebHttp::~WebHttp() {
    if (gHttp == this) gHttp = nullptr;
}

void WebHttp::get(const std::string& url, std::function<void(const HttpResult&)> done) {
    int id = next_++;
    waiting_[id] = std::move(done);
    zest_fetch(id, url.c_str());
}

void WebHttp::finished(int id, HttpResult result) { done_.emplace_back(id, std::move(result)); }

void WebHttp::poll() {
    if (done_.empty()) return;
    auto list = std::move(done_);
    done_.clear();
    for (auto& [id, result] : list) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        auto fn = std::move(it->second);
        waiting_.erase(it);
        fn(result);
    }
}

}  // namespace zest
