/*
 * Runs each GET as a curl easy handle on one shared multi handle, so transfers advance only when
 * poll is called. A request stays in running_ from get until poll sees it finish, and curl holds
 * pointers into it all that time. One that could not start waits in pending_ for the next poll.
 */
#include "platform/sdl/CurlHttp.hpp"

#include <curl/curl.h>

#include <algorithm>

namespace zest {

// Kept on the heap through unique_ptr: curl writes to body and error by address, which must not
// change when running_ grows.
struct CurlHttp::Request {
    CURL* easy = nullptr;
    std::string body;
    std::function<void(const HttpResult&)> done;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {
// Returning any other byte count would make curl abort the transfer with a write error.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}
}  // namespace

CurlHttp::CurlHttp() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

// Requests still running are dropped without calling their callbacks.
CurlHttp::~CurlHttp() {
    for (auto& r : running_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
        curl_easy_cleanup(r->easy);
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void CurlHttp::get(const std::string& url, std::function<void(const HttpResult&)> done) {
    auto r = std::make_unique<Request>();
    r->done = std::move(done);
    r->easy = curl_easy_init();
    if (!multi_ || !r->easy) {
        HttpResult res;
        res.error = "the HTTP client could not start";
        if (r->easy) curl_easy_cleanup(r->easy);
        pending_.push_back({std::move(r->done), std::move(res)});
        return;
    }
    curl_easy_setopt(r->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(r->easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(r->easy, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(r->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(r->easy, CURLOPT_WRITEDATA, &r->body);
    curl_easy_setopt(r->easy, CURLOPT_ERRORBUFFER, r->error);
    curl_easy_setopt(r->easy, CURLOPT_PRIVATE, r.get());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), r->easy);
    running_.push_back(std::move(r));
}

// pending_ is emptied before its callbacks run, so one of them may call get again.
void CurlHttp::poll() {
    // Results of requests that could not start are delivered here too, never from inside get().
    for (auto& [done, res] : std::exchange(pending_, {})) done(res);
    if (!multi_ || running_.empty()) return;
    int still = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &still);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Request* r = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        HttpResult res;
        // This means the transfer completed: a 404 also arrives with ok true, its status and its
        // body.
        if (m->data.result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            res.ok = true;
            res.status = int(status);
            res.body = std::move(r->body);
        } else {
            // The buffer stays empty when curl has no details, hence the generic text.
            res.error = r->error[0] ? r->error : curl_easy_strerror(m->data.result);
        }
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), m->easy_handle);
        curl_easy_cleanup(m->easy_handle);
        auto it = std::find_if(running_.begin(), running_.end(), [r](const auto& p) { return p.get() == r; });
        // The callback is moved out and the request erased before the call, because done may call
        // get and so change running_.
        std::function<void(const HttpResult&)> done;
        if (it != running_.end()) {
            done = std::move((*it)->done);
            running_.erase(it);
        }
        if (done) done(res);
    }
}

}  // namespace zest
