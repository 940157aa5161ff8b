// The desktop HTTP client against a small server on the loopback address: results arrive through
// poll, on the caller's thread, with the status and body, or with a reason when nothing answered.
#ifdef ZEST_HAVE_CURL
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "../common/Loopback.hpp"
#include "platform/curl/CurlHttp.hpp"

using namespace zest;
using namespace zest::testing;

namespace {

/// Answers each connection with one fixed response, until stopped; keeps the last request it read.
/// With `answer` false it reads and keeps the connection open without a word, as a stuck server.
class OneReplyServer {
public:
    explicit OneReplyServer(std::string response, bool answer = true) : response_(std::move(response)), answer_(answer) {
        // The socket listens before the thread starts, so `url` is valid as soon as the
        // constructor returns, and a client that connects before the first accept waits in the
        // backlog.
        fd_ = listenOnLoopback(4, port_);
        thread_ = std::thread([this] {
            while (!stop_) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                std::string request = readHttpRequest(c);
                {
                    // Stored before the reply is written, so a client that already has its answer
                    // finds its own request in `lastRequest`.
                    std::lock_guard<std::mutex> lock(m_);
                    last_ = request;
                }
                if (!answer_) {
                    // Closing here would end the exchange at once; held open, the connection
                    // leaves the client waiting until its own time limit.
                    held_.push_back(c);
                    continue;
                }
                (void)write(c, response_.data(), response_.size());
                close(c);
            }
        });
    }
    ~OneReplyServer() {
        // The flag is set before the shutdown, which wakes a thread blocked in accept, so the loop
        // ends either way. A thread still reading a request is waited for until that request is
        // complete or its client closes.
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        // Only the server's thread fills `held_`, so it needs no lock once that thread is joined.
        for (int c : held_) close(c);
    }
    // `path` must begin with a slash, since it directly follows the port number.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string lastRequest() {
        std::lock_guard<std::mutex> lock(m_);
        return last_;
    }

private:
    std::string response_;
    bool answer_ = true;
    std::vector<int> held_;
    std::mutex m_;
    std::string last_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// Sends a request and polls until the result is in (at most 5 s).
std::optional<HttpResult> fetch(CurlHttp& http, const HttpRequest& request) {
    std::optional<HttpResult> got;
    http.send(request, [&](const HttpResult& r) { got = r; });
    EXPECT_FALSE(got) << "delivered inside get()";
    // 500 rounds with a 10 ms sleep make up the 5 s. When they run out the result stays empty,
    // which callers check with ASSERT_TRUE before reading it.
    for (int i = 0; i < 500 && !got; ++i) {
        http.poll();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

std::optional<HttpResult> fetch(CurlHttp& http, const std::string& url) {
    HttpRequest r;
    r.url = url;
    return fetch(http, r);
}

}  // namespace

TEST(CurlHttp, AnAnswerComesWithItsStatusAndBody) {
    struct Case {
        const char* response;
        int status;
        const char* body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", 200, "hello"},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope", 404, "nope"},
    };
    for (const Case& c : cases) {
        OneReplyServer server(c.response);
        CurlHttp http;
        std::optional<HttpResult> r = fetch(http, server.url("/generate_204"));
        ASSERT_TRUE(r) << c.status;
        // `ok` means that an answer arrived, whatever its status: the 404 case expects it to be
        // true as well.
        EXPECT_TRUE(r->ok);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        EXPECT_TRUE(r->error.empty());
    }
}

TEST(CurlHttp, NoAnswerGivesAReasonAndNoStatus) {
    CurlHttp http;
    // The port was just released, so the connection is refused and no status line is ever read;
    // the status stays 0.
    std::optional<HttpResult> r = fetch(http, "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
    std::optional<HttpResult> bad = fetch(http, "not a url at all");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->ok);
    EXPECT_FALSE(bad->error.empty());
    // The path usually exists on Unix systems, so the empty body shows that the scheme was
    // refused, not that the file was missing.
    std::optional<HttpResult> file = fetch(http, "file:///etc/passwd");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->ok) << "only http and https";
    EXPECT_TRUE(file->body.empty());
}

TEST(CurlHttp, SendsTheMethodHeadersAndBodyAndReadsTheAnswersHeaders) {
    OneReplyServer server("HTTP/1.1 201 Created\r\nContent-Length: 13\r\nETag: \"3\"\r\nConnection: close\r\n\r\n{\"version\":3}");
    CurlHttp http;
    HttpRequest request;
    request.method = "PUT";
    request.url = server.url("/v1/cloud/users/Ann");
    // Sent as it stands, the X-Bad value would put a separate "Injected: yes" line in the request.
    // The other two headers must still go out.
    request.headers = {{"Content-Type", "application/json"}, {"If-Match", "\"2\""}, {"X-Bad", "a\r\nInjected: yes"}};
    request.body = "{\"coins\":5}";
    std::optional<HttpResult> r = fetch(http, request);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->body, "{\"version\":3}");
    EXPECT_EQ(r->header("etag"), "\"3\"");
    EXPECT_EQ(r->header("ETAG"), "\"3\"") << "header names in any case";
    std::string seen = server.lastRequest();
    // Searching backwards from position 0 can match only at the very start, so 0 means the request
    // begins with this line.
    EXPECT_EQ(seen.rfind("PUT /v1/cloud/users/Ann HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("If-Match: \"2\"\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Content-Type: application/json\r\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Injected"), std::string::npos) << "a header holding a line break is not sent";
    // The JSON body is 11 characters long and must be the last thing the server read.
    EXPECT_EQ(seen.substr(seen.size() - 11), "{\"coins\":5}");
}

TEST(CurlHttp, AServerThatNeverAnswersTimesOutAndAnOversizedAnswerFails) {
    OneReplyServer stuck("", false);
    CurlHttp http;
    HttpRequest request;
    request.url = stuck.url("/v1/health");
    request.timeoutSeconds = 0.3;
    auto started = std::chrono::steady_clock::now();
    std::optional<HttpResult> r = fetch(http, request);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->error, "timed out");
    // The bound lies well above the 0.3 s limit but below the 5 s after which `fetch` gives up, so
    // it is the client's own limit that ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));

    std::string big(2000, 'x');
    OneReplyServer large("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n" + big);
    // The client that just timed out is used again, now with a limit of half the 2000-byte body.
    // The result must carry no body at all, not the first 1000 bytes.
    http.maxResponseBytes = 1000;
    std::optional<HttpResult> l = fetch(http, large.url("/"));
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->ok);
    EXPECT_TRUE(l->body.empty());
    EXPECT_NE(l->error.find("larger than 1000 bytes"), std::string::npos) << l->error;
}
#endif
