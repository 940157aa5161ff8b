/*
 * Runs HTTP transfers side by side on one libcurl multi handle. send sets up an easy handle whose
 * callbacks fill a Request held in running_; poll moves the transfers on, turns the finished ones
 * into results and hands these to their callbacks. A request that cannot start leaves its error in
 * pending_ for the next poll. Nothing moves between polls, so poll has to be called regularly.
 */
#include "platform/curl/CurlHttp.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>

namespace zest {

// libcurl keeps raw pointers into this object (body, header list, error buffer, callback data), so
// it must stay at one address while the transfer runs; the unique_ptr in running_ sees to that
// when the vector grows. The destructor frees the header list but not the easy handle.
struct CurlHttp::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string requestBody;
    HttpResult result;
    size_t limit = 0;
    bool tooLarge = false;
    std::function<void(const HttpResult&)> done;
    char error[CURL_ERROR_SIZE] = {};
    ~Request() {
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<CurlHttp::Request*>(user);
    size_t n = size * count;
    // With a limit of 4194304 and 4194300 bytes held, a block of 4 still fits and one of 5 fails.
    if (r->result.body.size() + n > r->limit) {
        // libcurl reports only a write error for this, so the flag lets poll give the real reason.
        r->tooLarge = true;
        return 0;  // stops the transfer
    }
    r->result.body.append(data, n);
    return n;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<CurlHttp::Request*>(user);
    size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) r->result.headers.clear();  // a new answer after a redirect
    size_t colon = line.find(':');
    // Lines without a colon, such as the blank one after the headers, and headers past the
    // hundredth are skipped. Returning n lets the transfer go on; a smaller count would abort it.
    if (colon == std::string::npos || r->result.headers.size() >= 100) return n;
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    // Header names are case-insensitive, so they are stored in lower case: Content-Type becomes
    // content-type.
    for (char& c : name) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    size_t b = value.find_first_not_of(" \t"), e = value.find_last_not_of(" \t\r\n");
    value = b == std::string::npos ? "" : value.substr(b, e - b + 1);
    r->result.headers.emplace_back(std::move(name), std::move(value));
    return n;
}

}  // namespace

CurlHttp::CurlHttp() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
    // Easy handles must leave the multi handle before either is cleaned up. Requests still running
    // or pending end here without a call to their callbacks.
    for (auto& r : running_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
        curl_easy_cleanup(r->easy);
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void CurlHttp::send(const HttpRequest& request, std::function<void(const HttpResult&)> done) {
    auto r = std::make_unique<Request>();
    r->done = std::move(done);
    r->limit = maxResponseBytes;
    r->easy = curl_easy_init();
    if (!multi_ || !r->easy) {
        HttpResult res;
        res.error = "the HTTP client could not start";
        if (r->easy) curl_easy_cleanup(r->easy);
        pending_.push_back({std::move(r->done), std::move(res)});
        return;
    }
    CURL* e = r->easy;
    // Rounds up to whole milliseconds, from 1 to an hour: 0.0004 s gives 1, since libcurl takes a
    // total timeout of 0 as no limit, and 7200 s gives 3600000.
    auto ms = [](double s) { return long(std::clamp(std::ceil(s * 1000.0), 1.0, 3600e3)); };
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(request.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms(std::min(connectTimeoutSeconds, request.timeoutSeconds)));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever this libcurl can decode
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->error);
    // poll gets from a finished easy handle back to its Request through this pointer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        // This replaces only the method's name; the POSTFIELDS below make the transfer carry a
        // body.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.method != "GET" && request.method != "HEAD") {
        // libcurl does not copy POSTFIELDS, and the caller's request may be gone before the
        // transfer ends, so the Request keeps its own copy.
        r->requestBody = request.body;
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->requestBody.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r->requestBody.size()));
    }
    // No "Expect: 100-continue" round trip for larger bodies.
    r->headers = curl_slist_append(r->headers, "Expect:");
    for (const auto& [name, value] : request.headers) {
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            continue;  // a header that would split the request is never sent
        r->headers = curl_slist_append(r->headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    running_.push_back(std::move(r));
}

void CurlHttp::poll() {
    // Results of requests that could not start are delivered here too, never from inside send().
    for (auto& [done, res] : std::exchange(pending_, {})) done(res);
    if (!multi_ || running_.empty()) return;
    int still = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &still);
    int left = 0;
    std::vector<std::pair<std::function<void(const HttpResult&)>, HttpResult>> finished;
    while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Request* r = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        HttpResult res;
        // A finished transfer counts as ok whatever its status: a 404 arrives with ok true and
        // status 404.
        if (m->data.result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            res = std::move(r->result);
            res.ok = true;
            res.status = int(status);
        } else if (r->tooLarge) {
            res.error = "the answer is larger than " + std::to_string(r->limit) + " bytes";
        } else if (m->data.result == CURLE_OPERATION_TIMEDOUT) {
            res.error = "timed out";
        } else {
            // The buffer holds the more detailed text, but libcurl may leave it empty; the general
            // text for the code then serves.
            res.error = r->error[0] ? r->error : curl_easy_strerror(m->data.result);
        }
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), m->easy_handle);
        curl_easy_cleanup(m->easy_handle);
        auto it = std::find_if(running_.begin(), running_.end(), [r](const auto& p) { return p.get() == r; });
        if (it != running_.end()) {
            finished.emplace_back(std::move((*it)->done), std::move(res));
            running_.erase(it);
        }
    }
    // Callbacks may send new requests: they run once the finished ones are off the lists.
    for (auto& [done, res] : finished)
        if (done) done(res);
}

}  // namespace zest
