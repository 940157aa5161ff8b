/*
 * Starts an Xvfb process the first time `get()` is called and ends it when the program's statics
 * are destroyed. The constructor does the searching and waiting; after that `pid_` and `name_`
 * only report the result, so check `ok()` before using `name()`, which stays empty when no server
 * came up.
 */
#pragma once
// A virtual X server (Xvfb) for the length of the test program, shared by the desktop game's tests;
// `ok()` is false where Xvfb is missing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace zest::testing {

/// A virtual X server for the length of the test suite.
class VirtualDisplay {
public:
    static VirtualDisplay& get() {
        static VirtualDisplay d;
        return d;
    }
    bool ok() const { return pid_ > 0; }
    const std::string& name() const { return name_; }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    VirtualDisplay() {
        // The first number tried depends on the process id, so test programs running side by side
        // tend to start apart: pid 1005 gives 90 + 5 = 95. The search goes up to 139.
        for (int n = 90 + int(getpid() % 40); n < 140 && pid_ <= 0; ++n) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            std::string display = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr};
            pid_t pid = 0;
            posix_spawn_file_actions_t io;
            posix_spawn_file_actions_init(&io);
            posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
            int rc = posix_spawnp(&pid, "Xvfb", &io, nullptr, const_cast<char**>(argv), environ);
            posix_spawn_file_actions_destroy(&io);
            if (rc != 0) return;  // no Xvfb here
            // Polls for the socket for about 5 seconds (100 times 50 ms). A server that exits
            // early is reaped here, and `pid = 0` keeps the code below from signalling a process
            // that is gone.
            for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    pid = 0;
                    break;
                }
            }
            if (pid > 0 && std::filesystem::exists(socket)) {
                pid_ = pid;
                name_ = display;
            } else if (pid > 0) {
                // Still running but without a socket: it must be ended and reaped before the next
                // number is tried.
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace zest::testing
