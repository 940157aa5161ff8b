#pragma once
// A real zest-server for the online tests: the built program on a free loopback port with its
// SQLite database in a temporary directory, stopped (SIGTERM, then SIGKILL after 10 s) by the
// destructor; it can be stopped and started again on the same port and data. `events()` and
// `cloudVersions()` read what reached its database. Also a small proxy that puts a failing server
// in front of it: chosen requests get an error status, a malformed body or no answer at all.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/Loopback.hpp"
#include "../platform/TempDir.hpp"

extern char** environ;

namespace zest::testing {

class ZestServer {
public:
    explicit ZestServer(const TempDir& dir) : data_(dir.file("server-data")), site_(dir.file("server-site")) {
        std::filesystem::create_directories(site_);
    }
    ~ZestServer() { stop(); }

    /// Starts the server (on `port`, or on a free one the first time); false with the reason.
    bool start(std::string& why) {
        int out[2];
        if (pipe(out) != 0) return why = "no pipe", false;
        std::string portText = std::to_string(port_);
        std::vector<std::string> args = {ZEST_SERVER_PATH, "--port", portText, "--data", data_, "--site", site_,
                                         "--config-fetches", "0", "--event-batches", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_adddup2(&io, out[1], 1);
        posix_spawn_file_actions_addclose(&io, out[0]);
        posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, ZEST_SERVER_PATH, &io, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&io);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return why = "zest-server could not be started", false;
        }
        // "Zest is served at http://127.0.0.1:PORT/" once it listens (at most 20 s).
        std::string line;
        char c;
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            ssize_t n = read(out[0], &c, 1);
            if (n == 1) line += c;
            else if (n == 0) break;
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        close(out[0]);
        size_t at = line.rfind(':');
        if (line.find("Zest is served at") == std::string::npos || at == std::string::npos) {
            stop();
            return why = "zest-server did not start: \"" + line + "\"", false;
        }
        port_ = std::stoi(line.substr(at + 1));
        return true;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    /// More options for the next start (a later option overrides an earlier one).
    std::vector<std::string> options;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    /// `zest-server config set KEY VALUE` on this server's data.
    bool configSet(const std::string& key, const std::string& value) {
        std::string cmd = std::string(ZEST_SERVER_PATH) + " config set '" + key + "' '" + value + "' --data '" + data_ + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    /// The names of the events the server has taken, in the order it took them.
    std::vector<std::string> events() { return column("SELECT name FROM events ORDER BY id"); }
    /// "path=version" of every cloud entry.
    std::vector<std::string> cloudVersions() { return column("SELECT path || '=' || version FROM cloud_entries ORDER BY path"); }
    std::vector<std::string> displayNames() { return column("SELECT display_name FROM accounts ORDER BY created_at"); }

    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((data_ + "/zest.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW)
                    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                sqlite3_finalize(st);
            }
        }
        sqlite3_close(db);
        return out;
    }

private:
    std::string data_, site_;
    int port_ = 0;
    pid_t pid_ = -1;
};

/// A loopback proxy in front of a server. Each request is forwarded (with "Connection: close")
/// unless `fault` names what to do instead for its method and path: "status 500" (and the like)
/// answers that status with a JSON error, "garbage" answers 200 with a body that is not JSON,
/// "silence" reads the request and never answers, "lost" forwards it to the server but never
/// passes the answer on (a write applied whose answer the client does not get).
class FaultyProxy {
public:
    using Fault = std::function<std::string(const std::string& method, const std::string& path)>;
    FaultyProxy(int serverPort, Fault fault) : target_(serverPort), fault_(std::move(fault)) {
        fd_ = listenOnLoopback(16, port_, true);
        thread_ = std::thread([this] { run(); });
    }
    ~FaultyProxy() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        std::lock_guard<std::mutex> lock(m_);
        for (int c : held_) close(c);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    static void writeAll(int c, const std::string& s) {
        size_t at = 0;
        while (at < s.size()) {
            ssize_t n = write(c, s.data() + at, s.size() - at);
            if (n <= 0) return;
            at += size_t(n);
        }
    }
    void run() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req = readHttpRequest(c);
            size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
            if (sp1 == std::string::npos || sp2 == std::string::npos) {
                close(c);
                continue;
            }
            std::string method = req.substr(0, sp1), path = req.substr(sp1 + 1, sp2 - sp1 - 1);
            std::string what = fault_(method, path);
            if (what == "lost") forward(-1, req);
            if (what == "silence" || what == "lost") {
                std::lock_guard<std::mutex> lock(m_);
                held_.push_back(c);
                continue;
            }
            if (what == "garbage") {
                writeAll(c, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"oops\": [1");
            } else if (what.rfind("status ", 0) == 0) {
                std::string body = "{\"error\": \"the proxy says " + what.substr(7) + "\"}";
                writeAll(c, "HTTP/1.1 " + what.substr(7) + " Failing\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            } else {
                forward(c, req);
            }
            close(c);
        }
    }
    void forward(int c, std::string req) {
        size_t head = req.find("\r\n\r\n");
        std::string lines = req.substr(0, head), body = req.substr(head + 4), out;
        size_t at = 0;
        while (at <= lines.size()) {
            size_t end = lines.find("\r\n", at);
            std::string line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind("Connection:", 0) != 0 && line.rfind("Keep-Alive:", 0) != 0) out += line + "\r\n";
            if (end == std::string::npos) break;
            at = end + 2;
        }
        out += "Connection: close\r\n\r\n" + body;
        int s = connectToLoopback(target_);
        if (s >= 0) {
            writeAll(s, out);
            char buf[8192];
            ssize_t n;
            while ((n = read(s, buf, sizeof buf)) > 0)
                if (c >= 0) writeAll(c, std::string(buf, size_t(n)));
            close(s);
        }
    }

    int target_;
    Fault fault_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<int> held_;
};

}  // namespace zest::testing
