/*
 * Has queued score posts replayed by child processes and passes the outcome to waiting callers.
 * Each worker in work() owns one Verifier, claims a post from boards_, sends it over and writes a
 * final verdict to the database before calling decided(). hear() turns database notices into
 * queued() and decided() calls, and answerWaiters() runs the callbacks left by await(). mutex_
 * guards stopping_ and queuedHere_; waitMutex_ guards waiters_, decided_ and waitStopping_.
 * Wake-ups only bring the next look at the database forward, so a missed one costs time and not a
 * post.
 */
#include "server/VerifierPool.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/Crypto.hpp"
#include "server/Http.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"

extern char** environ;

namespace zest::server {

using nlohmann::json;

namespace {

/// One zest-verify process, spoken to over a socket that is its standard input and output.
class Verifier {
public:
    // Starts nothing yet: the first exchange() spawns the process, and so does the first one after
    // kill() or reap().
    explicit Verifier(std::string program) : program_(std::move(program)) {}
    // Runs when the worker thread leaves work(), so the process does not outlive its worker.
    ~Verifier() { kill(); }

    // After TimedOut or Died the caller must call kill() or reap() before the next exchange(), or
    // the old process and its half-read output would be used again.
    enum class Result { Answered, TimedOut, Died };

    /// Sends one job line and waits for the answer line, at most `timeoutMs`.
    Result exchange(const std::string& line, int64_t timeoutMs, std::string& answer) {
        if (pid_ <= 0 && !spawn()) return Result::Died;
        size_t sent = 0;
        while (sent < line.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would end
            // the whole server. A send may take only part of the line, hence the loop.
            ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Result::Died;
            sent += static_cast<size_t>(n);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // The buffer is searched before polling, since one read may have brought the whole
            // line or more. Bytes after the newline stay for the next call.
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                answer = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return Result::Answered;
            }
            // Computed anew in each round, so an answer trickling in does not extend the limit.
            // The steady clock keeps changes of the system time out of it.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return Result::TimedOut;
            pollfd p{fd_, POLLIN, 0};
            int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return Result::TimedOut;
            char chunk[65536];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            // Zero bytes means that the process closed its end, which a crash also causes.
            if (n <= 0) return Result::Died;
            buffer_.append(chunk, static_cast<size_t>(n));
            if (buffer_.size() > 1024 * 1024) return Result::Died;  // no answer is that long
        }
    }

    /// Stops the process (if any) and says how it ended.
    std::string kill() {
        // Nothing is running, so calling this again, or from the destructor after reap(), does
        // nothing.
        if (pid_ <= 0) return "";
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return ended(status);
    }

    /// How a process that closed its end ended (it is reaped).
    std::string reap() {
        // exchange() also reports Died when spawn() failed, and then there is no process to wait
        // for.
        if (pid_ <= 0) return "it did not start";
        int status = 0;
        // It closed its output; it may still be on its way out.
        for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(2000);
        // The loop above gives the process up to 50 times 2 ms to exit by itself, which keeps its
        // real exit status for the log. If the loop already collected it, this call returns -1,
        // not 0, and the status found there stands.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        return ended(status);
    }

private:
    /// Forgets the reaped process and its socket; how it ended.
    std::string ended(int status) {
        // A pid of -1 is what makes the next exchange() spawn. The buffer is emptied too, so that
        // a partial line from the old process is not joined to the new one's answer.
        pid_ = -1;
        ::close(fd_);
        fd_ = -1;
        buffer_.clear();
        return describe(status);
    }

    static std::string describe(int status) {
        if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
        if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
        return "unknown status";
    }

    bool spawn() {
        int pair[2];
        // Close-on-exec keeps both ends out of other programs the server starts; the copies made
        // by dup2 as descriptors 0 and 1 do not inherit that flag and stay open in the child.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
        // Nothing of the server's (its sockets, its database) reaches the process.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        char* argv[] = {const_cast<char*>(program_.c_str()), nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        // The child's end was closed above whether or not the spawn worked. If the server kept it
        // open, the death of the process would never show as end of file in exchange().
        if (rc != 0) {
            ::close(pair[0]);
            return false;
        }
        pid_ = pid;
        fd_ = pair[0];
        return true;
    }

    std::string program_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

// What the operator's metrics count, for every pool of the process.
std::atomic<uint64_t> acceptedCount{0}, refusedCount{0}, restartCount{0};
// The pools alive in this process: the queue's length is read from the database of one of them.
std::mutex liveMutex;
// Pointers only, owned elsewhere: start() adds one and stop() takes it out, so a Boards must
// outlive the running pool that uses it.
std::set<Boards*> liveBoards;

void countInMetrics() {
    static std::once_flag once;
    // The counters are shared by the whole process, so a second pool must not register them again.
    std::call_once(once, [] {
        auto& m = Metrics::instance();
        m.gauge("zest_score_posts_waiting", "score posts queued or being replayed, by every server of the database", [] {
            // Held during the query as well, so stop() cannot finish removing a Boards while it is
            // being asked.
            std::lock_guard lock(liveMutex);
            if (liveBoards.empty()) return 0.0;
            try {
                return static_cast<double>((*liveBoards.begin())->waiting());
            } catch (const DatabaseError&) {
                return -1.0;
            }
        });
        m.counter("zest_verifications_accepted_total", "score posts whose replay confirmed them",
                  [] { return static_cast<double>(acceptedCount.load()); });
        m.counter("zest_verifications_refused_total", "score posts refused (the replay's reason, a time limit, a failing verifier)",
                  [] { return static_cast<double>(refusedCount.load()); });
        m.counter("zest_verifier_restarts_total", "zest-verify processes stopped and started again (died, hung, answered nonsense)",
                  [] { return static_cast<double>(restartCount.load()); });
    });
}

/// The job line: the recording's text goes in as it was kept (compact JSON, one line).
std::string jobLine(const ScorePost& p) {
    // The id and board are quoted as JSON strings, but the recording is inserted raw, so a newline
    // in it would split the job in two. An empty recording is sent as null.
    return "{\"id\":" + jsonString(p.id) + ",\"board\":" + jsonString(p.board) + ",\"score\":" + std::to_string(p.score) +
           ",\"recording\":" + (p.recording.empty() ? std::string("null") : p.recording) + "}\n";
}

}  // namespace

// Looks in the directory of the running program, found through Linux's /proc. An empty result
// means no executable file is there, and start() takes an empty program name as having no
// verifier.
std::string verifierBesideProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    auto beside = self.parent_path() / "zest-verify";
    if (std::filesystem::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0) return beside.string();
    return "";
}

// The random serverId_ goes in front of each worker's index, which keeps the claims of servers
// sharing a database apart.
VerifierPool::VerifierPool(Boards& boards, VerifierOptions options, std::function<int64_t()> clock)
    : boards_(boards), options_(std::move(options)), clock_(std::move(clock)), serverId_(Crypto::randomText(9)) {}

VerifierPool::~VerifierPool() { stop(); }

void VerifierPool::start() {
    countInMetrics();
    {
        std::lock_guard lock(liveMutex);
        liveBoards.insert(&boards_);
    }
    if (options_.program.empty() || options_.processes < 1)
        log("no zest-verify here: score posts wait in the queue for a server that replays them");
    else if (::access(options_.program.c_str(), X_OK) != 0)
        log("the verifier " + options_.program + " cannot be run: score posts wait in the queue for a server that replays them");
    else
        replays_ = true;
    // These two threads run even without a verifier here, since another server may decide the
    // posts that callers of this one wait for. replays_ is settled before any thread starts, as
    // queued() reads it.
    waiterThread_ = std::thread([this] { answerWaiters(); });
    listener_ = std::thread([this] { hear(); });
    if (replays_)
        for (int i = 0; i < options_.processes; ++i) workers_.emplace_back([this, i] { work(i); });
}

// Workers and listener end first because they still call decided(); the waiters are then answered
// with whatever the database holds. A second call finds nothing left to join, so the destructor
// may follow an explicit stop().
void VerifierPool::stop() {
    {
        std::lock_guard lock(liveMutex);
        liveBoards.erase(&boards_);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    workers_.clear();
    if (listener_.joinable()) listener_.join();
    {
        std::lock_guard lock(waitMutex_);
        waitStopping_ = true;
    }
    waitWake_.notify_all();
    if (waiterThread_.joinable()) waiterThread_.join();
}

void VerifierPool::queued() {
    if (!replays_) return;
    {
        std::lock_guard lock(mutex_);
        // A count and not just a signal: when all workers are busy the notification reaches
        // nobody, but the next worker about to wait sees the count and looks again at once.
        ++queuedHere_;
    }
    wake_.notify_one();
}

void VerifierPool::await(const std::string& postId, int64_t waitMs,
                         std::function<void(std::optional<ScorePost>)> done) {
    {
        std::lock_guard lock(waitMutex_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        // A post decided before this point left no mark in decided_; the regular look in
        // answerWaiters() finds it.
        waiters_.push_back({postId, deadline, std::move(done)});
    }
    waitWake_.notify_all();
}

void VerifierPool::decided(const std::string& postId) {
    {
        std::lock_guard lock(waitMutex_);
        bool waited = false;
        for (auto& w : waiters_) waited |= w.postId == postId;
        // Only answerWaiters() removes entries from decided_, and only for waiters it answers, so
        // ids nobody waits for must not get in.
        if (!waited) return;
        decided_.insert(postId);
    }
    waitWake_.notify_all();
}

std::chrono::milliseconds VerifierPool::lookEvery() const {
    // With notices the look only catches what a lost connection may have missed.
    return std::chrono::milliseconds(hearing_ ? options_.safetyLookMs : options_.lookMs);
}

// Keeps one listening connection and opens it again after a database error, with a pause of a
// second that stop() can cut short. An empty payload announces a queued post; any other is the id
// of a decided one.
void VerifierPool::hear() {
    std::unique_ptr<NoticeListener> ear;
    bool said = false;  // a failing connection is logged once until it works again
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (stopping_) break;
        }
        try {
            if (!ear) {
                ear = boards_.listen();
                if (!ear) return;  // this engine has no notices: the pool looks at the database
                hearing_ = true;
                said = false;
                queued();  // what was queued while nobody listened
            }
            // The 250 ms limit is how often the loop gets back to checking stopping_, and so about
            // how long stop() may wait for this thread.
            for (auto& payload : ear->wait(std::chrono::milliseconds(250))) {
                if (payload.empty()) queued();
                else decided(payload);
            }
        } catch (const DatabaseError& e) {
            hearing_ = false;
            ear.reset();
            if (!said) log("database error: " + std::string(e.what()) + " (score posts are looked for meanwhile)");
            said = true;
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
        }
    }
}

void VerifierPool::answerWaiters() {
    std::unique_lock lock(waitMutex_);
    auto lastLook = std::chrono::steady_clock::now();
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        std::vector<Waiter> ready;
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            // A waiter is ready on a decision, at its deadline or at shutdown. The callback is not
            // told which; it has to read the state of the post it gets.
            if (waitStopping_ || it->deadline <= now || decided_.count(it->postId)) {
                ready.push_back(std::move(*it));
                it = waiters_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& w : ready) decided_.erase(w.postId);
        if (!ready.empty()) {
            // The database and the callbacks run without the lock, so a slow query does not block
            // await() or decided(), and a callback may call them itself.
            lock.unlock();
            for (auto& w : ready) {
                std::optional<ScorePost> post;
                try {
                    post = boards_.post(w.postId);
                } catch (const DatabaseError& e) {
                    log("database error: " + std::string(e.what()));
                }
                // The post is empty here if the database failed, so a callback must cope with
                // having none.
                w.done(std::move(post));
            }
            lock.lock();
            continue;
        }
        if (waitStopping_) break;
        if (waiters_.empty()) {
            waitWake_.wait(lock);
            continue;
        }
        // Another server sharing the database may decide a post: the database is asked now and then.
        const auto kLook = lookEvery();
        auto first = lastLook + kLook;
        // With the next look due in 500 ms and a deadline in 300, the thread wakes at 300, skips
        // the look below and answers that waiter at the top of the loop.
        for (auto& w : waiters_) first = std::min(first, w.deadline);
        waitWake_.wait_until(lock, first);
        if (std::chrono::steady_clock::now() < lastLook + kLook || waiters_.empty()) continue;
        lastLook = std::chrono::steady_clock::now();
        std::vector<std::string> ids;
        for (auto& w : waiters_) ids.push_back(w.postId);
        lock.unlock();
        std::vector<std::string> settled;
        for (auto& id : ids) {
            try {
                auto p = boards_.post(id);
                if (p && (p->state == "accepted" || p->state == "refused")) settled.push_back(id);
            } catch (const DatabaseError&) {
                break;  // the answer at the deadline says what is known
            }
        }
        lock.lock();
        // Only this thread removes waiters, so each id still has one although the lock was
        // released meanwhile. The next round answers them.
        decided_.insert(settled.begin(), settled.end());
    }
}

void VerifierPool::work(int index) {
    const std::string worker = serverId_ + "." + std::to_string(index);
    Verifier verifier(options_.program);
    // A claim older than this belongs to a server that stopped: its post is taken again.
    const int64_t staleMs = options_.jobTimeoutMs * 3 + 10000;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        std::optional<ScorePost> post;
        try {
            int64_t now = clock_();
            // With a job timeout of 20000 ms staleMs is 70000, well above the time one replay may
            // take, so a worker still busy with its post does not normally lose it to another.
            post = boards_.claim(worker, now, now - staleMs);
        } catch (const DatabaseError& e) {
            log("database error: " + std::string(e.what()));
        }
        if (!post) {
            // Posts queued by other servers are heard of, or found by looking now and then.
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, lookEvery(), [&] { return stopping_ || queuedHere_ > 0; });
            // Each wake-up uses up one count. The worker then claims until nothing is left, so a
            // single count is enough to work through several posts.
            if (queuedHere_ > 0) --queuedHere_;
            continue;
        }
        // Writes the refusal first and counts it only if that did not throw. Callers run decided()
        // afterwards, because the waiters read the outcome from the database.
        auto refuse = [&](const std::string& reason) {
            log("a score was refused (" + post->board + ", " + std::to_string(post->score) + ", post " + post->id +
                "): " + reason);
            boards_.refuse(post->id, worker, reason, clock_());
            ++refusedCount;
        };
        try {
            // With maxAttempts 3, a post that comes with attempts at 4 is refused without being
            // sent to the process.
            if (post->attempts > options_.maxAttempts) {
                refuse("the recording could not be replayed");
                decided(post->id);
                continue;
            }
            std::string answer;
            auto result = verifier.exchange(jobLine(*post), options_.jobTimeoutMs, answer);
            // A timeout refuses at once, while a crash or a garbled answer below may be tried
            // again.
            if (result == Verifier::Result::TimedOut) {
                std::string how = verifier.kill();
                ++restartCount;
                log("zest-verify took longer than " + std::to_string(options_.jobTimeoutMs) + " ms: stopped (" + how +
                    ") and started again");
                refuse("the replay took longer than " + std::to_string(options_.jobTimeoutMs) + " ms");
                decided(post->id);
                continue;
            }
            // With exceptions turned off, malformed text gives a discarded value that is not an
            // object, and so counts as not understood. Comparing the id keeps an answer to another
            // job from settling this post.
            json verdict = result == Verifier::Result::Answered ? json::parse(answer, nullptr, false) : json();
            bool understood = verdict.is_object() && verdict.value("id", "") == post->id && verdict.contains("verdict") &&
                              verdict["verdict"].is_string();
            if (!understood) {
                std::string how = result == Verifier::Result::Died ? verifier.reap() : verifier.kill();
                ++restartCount;
                log(std::string("zest-verify ") + (result == Verifier::Result::Died ? "stopped" : "answered what it should not") +
                    " (" + how + "): started again");
                // With maxAttempts 3, failures at attempts 1 and 2 put the post back and the third
                // refuses it. decided() is not called after a requeue, as there is no outcome yet.
                if (post->attempts < options_.maxAttempts) {
                    boards_.requeue(post->id, worker);  // its request waits on for the next attempt
                } else {
                    refuse("the recording could not be replayed");
                    decided(post->id);
                }
                continue;
            }
            std::string v = verdict["verdict"].get<std::string>();
            std::string reason = verdict.contains("reason") && verdict["reason"].is_string() ? verdict["reason"].get<std::string>() : "";
            std::string mode = verdict.contains("mode") && verdict["mode"].is_string() ? verdict["mode"].get<std::string>() : "";
            bool sameScore = verdict.contains("score") && verdict["score"].is_number_integer() &&
                             verdict["score"].get<int64_t>() == post->score;
            // The arcade board also takes zen replays and the classic board only classic ones; a
            // board of any other name takes all three modes.
            bool modeFits = post->board == "classic" ? mode == "classic"
                            : post->board == "arcade" ? (mode == "arcade" || mode == "zen")
                                                      : (mode == "classic" || mode == "arcade" || mode == "zen");
            if (v == "accepted" && sameScore && modeFits) {
                // The mode stored is the one the replay reported. Reaching this line takes the
                // verdict, an equal integer score and a fitting mode together.
                boards_.accept(*post, worker, mode, clock_());
                ++acceptedCount;
            } else if (v == "accepted") {
                // Only what the replay itself showed counts.
                refuse(!sameScore ? "the replay ended with another score" : "another mode");
            } else {
                refuse(reason.empty() ? "the replay did not confirm the score" : reason);
            }
            decided(post->id);
        } catch (const DatabaseError& e) {
            // No decided() call was made for this post, so its waiters stay until a later look or
            // their deadline.
            log("database error: " + std::string(e.what()));
        }
    }
}

}  // namespace zest::server
