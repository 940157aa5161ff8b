// PostgreSQL out of reach: the requests do not each wait for a connection of their own.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "../common/Loopback.hpp"
#include "ServerFixture.hpp"
#include "server/Database.hpp"

namespace zest::testing {
namespace {

using namespace zest::server;

/// A loopback port in front of PostgreSQL that can go silent: every connection through it is cut,
/// and new ones are taken but never answered, as a machine gone from the network behaves.
class Gate {
public:
    explicit Gate(int target) : target_(target), listener_(listenOnLoopback(16, port_)) {
        accepting_ = std::thread([this] { accept(); });
    }
    ~Gate() {
        stop_ = true;
        accepting_.join();
        silence();
        for (auto& t : pumps_) t.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }
    int port() const { return port_; }
    void silence() {
        std::lock_guard lock(mutex_);
        silent_ = true;
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    void reopen() {
        std::lock_guard lock(mutex_);
        silent_ = false;
    }

private:
    void accept() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int in = ::accept(listener_, nullptr, nullptr);
            if (in < 0) continue;
            std::lock_guard lock(mutex_);
            if (silent_) {
                held_.push_back(in);
                continue;
            }
            int out = connectToLoopback(target_);
            open_.insert(open_.end(), {in, out});
            pumps_.emplace_back([in, out] { pump(in, out); });
        }
    }
    static void pump(int a, int b) {
        char buf[65536];
        for (;;) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 100) < 0) break;
            bool done = false;
            for (int i = 0; i < 2 && !done; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                done = n <= 0 || ::send(p[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL) != n;
            }
            if (done) break;
        }
        ::shutdown(a, SHUT_RDWR);
        ::shutdown(b, SHUT_RDWR);
    }

    int target_, port_ = 0, listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    bool silent_ = false;
    std::vector<int> open_, held_;
    std::vector<std::thread> pumps_;
    std::thread accepting_;
};

TEST(Postgres, WhileTheDatabaseIsOutOfReachOneRequestAtATimeWaitsToConnect) {
    std::string why, url = freshPostgresDatabase(why);
    if (url.empty()) GTEST_SKIP() << why;
    // postgresql://postgres@127.0.0.1:PORT/NAME
    size_t colon = url.rfind(':'), slash = url.rfind('/');
    Gate gate(std::stoi(url.substr(colon + 1, slash - colon - 1)));
    auto db = Database::open("postgresql://postgres@127.0.0.1:" + std::to_string(gate.port()) + url.substr(slash) +
                                 "?connect_timeout=2",
                             "", 4);
    auto ask = [&] { db->read([](SqlConnection& c) { c.run("SELECT 1"); }); };
    ASSERT_NO_THROW(ask());

    gate.silence();
    EXPECT_THROW(ask(), DatabaseError);  // the kept connection is cut
    EXPECT_THROW(ask(), DatabaseError);  // a new one is never answered: the connect_timeout
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Four requests at once: one tries to connect, the others are told the failure at once.
    std::vector<double> seconds(4);
    std::atomic<int> failed{0};
    std::vector<std::thread> requests;
    for (size_t i = 0; i < seconds.size(); ++i)
        requests.emplace_back([&, i] {
            auto t0 = std::chrono::steady_clock::now();
            try {
                ask();
            } catch (const DatabaseError&) {
                ++failed;
            }
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        });
    for (auto& t : requests) t.join();
    EXPECT_EQ(failed.load(), 4);
    std::sort(seconds.begin(), seconds.end());
    EXPECT_LT(seconds[2], 0.5) << "three answered without waiting";
    EXPECT_GE(seconds[3], 1.5) << "one waited for its try";

    // Back in reach: the next try connects, and the requests after it are served.
    gate.reopen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NO_THROW(ask());
    EXPECT_NO_THROW(ask());
}

}  // namespace
}  // namespace zest::testing
