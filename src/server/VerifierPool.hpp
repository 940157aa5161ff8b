#pragma once
// The pool that replays posted games: a few `zest-verify` processes, each fed by a thread of its
// own, off the request threads. A post waits in the database's queue (any server sharing the
// database may take it); a worker claims it, hands it to its process and waits at most the time
// limit for the verdict. Where the servers share notices (PostgreSQL), a queued post wakes a worker
// at every server and a decided one its waiting request at once; without them (or while the
// listening connection is down) the database is looked at a few times a second. A process that dies or stops answering is stopped and started again; its
// post goes back in the queue for another attempt or, after the last, is refused — never
// accepted. Request threads only queue a post and ask to be told when it is decided.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/Boards.hpp"

namespace zest::server {

struct VerifierOptions {
    std::string program;        ///< the zest-verify program; "" : this server only queues posts
    int processes = 2;          ///< processes (and threads) replaying at once
    int64_t jobTimeoutMs = 5000;  ///< the longest one replay may take
    int64_t answerWaitMs = 30;    ///< how long a post's request waits before it answers "queued"
    int64_t maxWaiting = 1000;    ///< posts waiting at most; more are refused for a while (503)
    int64_t maxWaitingPerPlayer = 5;  ///< one player's posts waiting at most (429 above), so no one fills the queue
    int maxAttempts = 2;          ///< replays of a post whose process died before it is refused
    int64_t lookMs = 250;         ///< how often idle workers and waiting requests look at the database
                                  ///< for what other servers did, while no notices arrive
    int64_t safetyLookMs = 3000;  ///< the same while notices arrive: for what a lost one missed
};

/// The zest-verify beside the running program, or "" when there is none.
std::string verifierBesideProgram();

class VerifierPool {
public:
    VerifierPool(Boards& boards, VerifierOptions options, std::function<int64_t()> clock);
    ~VerifierPool();
    void start();
    /// Stops the workers and their processes; waiting requests are answered with what is known.
    void stop();

    const VerifierOptions& options() const { return options_; }
    /// A post was queued here: a worker takes it at once.
    void queued();
    /// Calls `done` with the post once it is decided here or `waitMs` has passed, on a thread of
    /// the pool (never on the caller's).
    void await(const std::string& postId, int64_t waitMs, std::function<void(std::optional<ScorePost>)> done);

private:
    struct Waiter {
        std::string postId;
        std::chrono::steady_clock::time_point deadline;
        std::function<void(std::optional<ScorePost>)> done;
    };
    void work(int index);
    void answerWaiters();
    void hear();
    /// How long to wait before looking at the database for what another server did.
    std::chrono::milliseconds lookEvery() const;
    void decided(const std::string& postId);

    Boards& boards_;
    VerifierOptions options_;
    std::function<int64_t()> clock_;
    std::string serverId_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int64_t queuedHere_ = 0;
    bool replays_ = false;  ///< this server replays posts (set before any thread starts)
    std::vector<std::thread> workers_;
    std::thread listener_;
    std::atomic<bool> hearing_{false};  ///< the notices of every server arrive

    std::mutex waitMutex_;
    std::condition_variable waitWake_;
    std::vector<Waiter> waiters_;
    std::set<std::string> decided_;
    bool waitStopping_ = false;
    std::thread waiterThread_;
};

}  // namespace zest::server
