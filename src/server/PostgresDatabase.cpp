/*
 * Lends pooled libpq connections to callbacks that run SQL. read() and write() go through with(),
 * which takes an idle connection or opens one through connect() and returns it or frees its slot
 * even when the callback throws; write() adds a transaction. On the connection, run() prepares a
 * statement at its first use and collect() turns the result into rows or an exception. poolMutex_
 * guards the pool and the outage state, and is not held while connecting or running SQL. A
 * listener has a connection outside the pool.
 */
#include "server/PostgresDatabase.hpp"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

#include "server/OnceWrites.hpp"

#include <unordered_map>

namespace zest::server {

namespace {

/// `?` placeholders as PostgreSQL's `$1`, `$2`, ... (our statements hold no `?` in literals).
std::string numbered(const char* sql) {
    std::string out;
    int n = 0;
    for (const char* p = sql; *p; ++p) {
        // "a = ? AND b = ?" becomes "a = $1 AND b = $2", so a value needed twice is passed twice.
        if (*p == '?') out += "$" + std::to_string(++n);
        else out += *p;
    }
    return out;
}

std::string firstLine(const char* message) {
    std::string s = message ? message : "";
    auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

}  // namespace

class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message names the host and the reason, never the password.
            std::string why = firstLine(PQerrorMessage(conn_));
            // The destructor does not run when the constructor throws, and libpq wants PQfinish
            // even after a failed connect.
            PQfinish(conn_);
            throw DatabaseError("cannot connect to PostgreSQL: " + why);
        }
        script("SET client_min_messages = warning");
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
    PGconn* raw() const { return conn_; }

    SqlRows run(const char* sql, std::initializer_list<SqlValue> params) override {
        const std::string& name = prepare(sql);
        std::vector<std::string> texts;
        // Reserved up front because values points into these strings: a growing vector would move
        // them and could leave those pointers dangling.
        texts.reserve(params.size());
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params) {
            if (auto* n = std::get_if<int64_t>(&p)) {
                texts.push_back(std::to_string(*n));
                values.push_back(texts.back().c_str());
            } else if (auto* s = std::get_if<std::string>(&p)) {
                values.push_back(s->c_str());
            } else {
                values.push_back(nullptr);
            }
        }
        PGresult* res = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
        SqlRows rows = collect(res);
        return rows;
    }

    // PQexec takes several statements in one string, which a prepared statement cannot; rows are
    // dropped, errors still throw.
    void script(const std::string& sql) override { collect(PQexec(conn_, sql.c_str())); }

private:
    const std::string& prepare(const char* sql) {
        // The map is keyed by the pointer, not the text: an address must keep holding the same SQL
        // while the connection lives, as a string literal does.
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string name = "s" + std::to_string(statements_.size());
        PGresult* res = PQprepare(conn_, name.c_str(), numbered(sql).c_str(), 0, nullptr);
        collect(res);
        return statements_.emplace(sql, std::move(name)).first->second;
    }

    SqlRows collect(PGresult* res) {
        // libpq reports a null result as a fatal error, so it takes the failure branch too.
        ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            std::string why = firstLine(res ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
            // SQLSTATE class 23 covers integrity constraints; a duplicate key, for example, gives
            // 23505.
            bool constraint = state && std::string(state).rfind("23", 0) == 0;
            PQclear(res);
            if (PQstatus(conn_) != CONNECTION_OK) {
                PQreset(conn_);
                // Prepared statements belong to the session that just ended. The failed statement
                // is not sent again: the exception still reaches the caller.
                statements_.clear();
            }
            if (constraint) throw ConstraintError("PostgreSQL: " + why);
            if (state && std::string(state) == "53100") throw StorageFullError("PostgreSQL: " + why);
            throw DatabaseError("PostgreSQL: " + why);
        }
        SqlRows rows;
        int n = PQntuples(res), m = PQnfields(res);
        rows.reserve(n);
        for (int r = 0; r < n; ++r) {
            SqlRow row;
            row.cells.reserve(m);
            for (int c = 0; c < m; ++c) {
                // PQgetvalue returns an empty string for NULL as well, so NULL has to be asked for
                // first.
                if (PQgetisnull(res, r, c)) row.cells.emplace_back();
                else row.cells.emplace_back(std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
            }
            rows.push_back(std::move(row));
        }
        PQclear(res);
        return rows;
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<const char*, std::string> statements_;
};

namespace {

/// A connection of its own that only listens.
class PostgresListener : public NoticeListener {
public:
    PostgresListener(const std::string& url, const std::string& channel) : conn_(url) {
        conn_.script("LISTEN " + channel);
        raw_ = conn_.raw();
    }

    std::vector<std::string> wait(std::chrono::milliseconds timeout) override {
        std::vector<std::string> out;
        // Notices may already sit in libpq's memory from an earlier read; poll would see a quiet
        // socket and sleep on them.
        take(out);
        if (!out.empty()) return out;
        pollfd p{PQsocket(raw_), POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
        // A signal only cuts the wait short, so the result can be empty before the timeout is
        // over.
        if (r < 0 && errno != EINTR) throw DatabaseError("PostgreSQL: the listening connection failed");
        if (r > 0 && !PQconsumeInput(raw_)) throw DatabaseError("PostgreSQL: " + firstLine(PQerrorMessage(raw_)));
        take(out);
        return out;
    }

private:
    void take(std::vector<std::string>& out) {
        while (PGnotify* n = PQnotifies(raw_)) {
            out.emplace_back(n->extra ? n->extra : "");
            PQfreemem(n);
        }
    }

    PostgresConnection conn_;
    PGconn* raw_ = nullptr;
};

}  // namespace

std::unique_ptr<NoticeListener> PostgresDatabase::listen(const std::string& channel) {
    return std::make_unique<PostgresListener>(url_, channel);
}

PostgresDatabase::PostgresDatabase(std::string url, int connections) : url_(std::move(url)), max_(connections < 1 ? 1 : connections) {
    // Connect once now, so a wrong URL is reported at start-up.
    auto first = std::make_unique<PostgresConnection>(url_);
    idle_.push_back(std::move(first));
    open_ = 1;
}

// Defined here, where PostgresConnection is a complete type, because destroying idle_ needs its
// destructor.
PostgresDatabase::~PostgresDatabase() = default;

// Waits without limit while all max_ connections are lent. fn must not call read() or write() on
// the same database: with max_ at 1 it would wait for the connection it holds itself.
void PostgresDatabase::with(const std::function<void(PostgresConnection&)>& fn) {
    std::unique_ptr<PostgresConnection> conn;
    {
        std::unique_lock lock(poolMutex_);
        poolFree_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            conn = std::move(idle_.back());
            idle_.pop_back();
        } else {
            // Counts the slot before the connection exists, so threads connecting at once outside
            // the lock cannot exceed max_.
            ++open_;
        }
    }
    auto giveBack = [&] {
        std::lock_guard lock(poolMutex_);
        // A null conn means connect() failed; an unhealthy one is closed when with() ends. Both
        // free their slot.
        if (conn && conn->healthy()) idle_.push_back(std::move(conn));
        else --open_;
        poolFree_.notify_one();
    };
    try {
        if (!conn) conn = connect();
        fn(*conn);
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

std::unique_ptr<PostgresConnection> PostgresDatabase::connect() {
    using Clock = std::chrono::steady_clock;
    // Tries again this long after a failed try at the soonest.
    constexpr auto kRetryAfter = std::chrono::milliseconds(200);
    {
        std::lock_guard lock(poolMutex_);
        if (down_ && (trying_ || Clock::now() < retryAt_)) throw DatabaseError(downWhy_);
        // Tries are exclusive only during an outage. After a failure at 0 ms, a request at 150 ms
        // gets the stored reason; one at 250 ms tries, and others are refused until it ends.
        trying_ = down_;
    }
    try {
        auto conn = std::make_unique<PostgresConnection>(url_);
        std::lock_guard lock(poolMutex_);
        down_ = trying_ = false;
        return conn;
    } catch (const DatabaseError& e) {
        std::lock_guard lock(poolMutex_);
        down_ = true;
        trying_ = false;
        downWhy_ = e.what();
        retryAt_ = Clock::now() + kRetryAfter;
        throw;
    } catch (...) {
        std::lock_guard lock(poolMutex_);
        // Left set during an outage, this flag would make every later request fail without a try.
        trying_ = false;
        throw;
    }
}

// Opens no transaction, so two statements in one fn may see different states of the data.
void PostgresDatabase::read(const std::function<void(SqlConnection&)>& fn) {
    with([&](PostgresConnection& c) { fn(c); });
}

void PostgresDatabase::write(const std::function<void(SqlConnection&)>& fn) {
    with([&](PostgresConnection& c) {
        c.script("BEGIN");
        try {
            fn(c);
            recordOnceKey(c);
            c.script("COMMIT");
        } catch (...) {
            // ROLLBACK fails too when the connection is lost; that is swallowed so the caller gets
            // the first exception.
            try {
                c.script("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    });
}

}  // namespace zest::server
