// The desktop HTTP client against a small server on the loopback address: results arrive through
// poll, on the caller's thread, with the status and body, or with a reason when nothing answered.
#ifdef ZEST_HAVE_CURL
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/CurlHttp.hpp"

using namespace zest;

namespace {

/// Answers each connection with one fixed response, until stopped.
class OneReplyServer {
public:
    explicit OneReplyServer(std::string response) : response_(std::move(response)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                char buf[2048];
                (void)read(c, buf, sizeof buf);  // the request; its content does not matter here
                (void)write(c, response_.data(), response_.size());
                close(c);
            }
        });
    }
    ~OneReplyServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// Gets a URL and polls until the result is in (at most 5 s).
std::optional<HttpResult> fetch(CurlHttp& http, const std::string& url) {
    std::optional<HttpResult> got;
    http.get(url, [&](const HttpResult& r) { got = r; });
    EXPECT_FALSE(got) << "delivered inside get()";
    for (int i = 0; i < 500 && !got; ++i) {
        http.poll();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

/// A loopback port nothing listens on.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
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
        EXPECT_TRUE(r->ok);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        EXPECT_TRUE(r->error.empty());
    }
}

TEST(CurlHttp, NoAnswerGivesAReasonAndNoStatus) {
    CurlHttp http;
    std::optional<HttpResult> r = fetch(http, "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
    std::optional<HttpResult> bad = fetch(http, "not a url at all");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->ok);
    EXPECT_FALSE(bad->error.empty());
}
#endif
