/*
 * Runs SQL on one SQLite file through three kinds of connection: a single writer behind a mutex, a
 * pool of readers opened on demand, and one owned by the checkpoint thread. Write-ahead logging
 * lets readers go on while the writer works. Commits leave the log alone, and the thread copies it
 * into the database about once a second and a last time at shutdown.
 */
#include "server/SqliteDatabase.hpp"

#include "server/OnceWrites.hpp"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <unordered_map>

namespace zest::server {

// Opened without SQLite's own locking, so only one thread may use a connection at a time. The
// write mutex, the pool and the checkpoint thread's private connection see to that.
class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& file) {
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // SQLite can hand out a handle even when opening fails. It must be closed, but only
            // after its message has been copied.
            sqlite3_close(db_);
            throw DatabaseError("cannot open the SQLite database " + file + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        // Foreign keys are a setting of each connection, not of the file. Automatic checkpoints
        // are off because the checkpoint thread does them.
        script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=0;");
    }

    // Passive mode copies what it can without waiting for readers or the writer. The result is
    // ignored, as a later round picks up the rest.
    void checkpoint() { sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }
    ~SqliteConnection() override {
        // sqlite3_close refuses to close while prepared statements remain.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    SqlRows run(const char* sql, std::initializer_list<SqlValue> params) override {
        sqlite3_stmt* stmt = prepare(sql);
        int i = 1;
        for (const auto& p : params) {
            // Text is bound without a copy, so it must outlive the stepping. The parameters last
            // for the whole call, and the bindings are cleared before it returns.
            if (auto* n = std::get_if<int64_t>(&p)) sqlite3_bind_int64(stmt, i, *n);
            else if (auto* s = std::get_if<std::string>(&p)) sqlite3_bind_text(stmt, i, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
            else sqlite3_bind_null(stmt, i);
            ++i;
        }
        SqlRows rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            SqlRow row;
            int n = sqlite3_column_count(stmt);
            row.cells.reserve(n);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.cells.emplace_back();
                } else {
                    // Every value that is not null becomes text, so the integer 42 arrives as
                    // "42". The bytes are counted after the conversion, which keeps embedded zero
                    // bytes.
                    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.cells.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        // Reset comes before the error check, so a failed statement is ready for its next use and
        // holds no lock.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) fail(rc);
        return rows;
    }

    void script(const std::string& sql) override {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string why = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            if ((rc & 0xff) == SQLITE_FULL) throw StorageFullError("SQLite: " + why);
            throw DatabaseError("SQLite: " + why);
        }
    }

private:
    // The cache compares the address of the text, not its characters. Callers must pass strings
    // that stay in place unchanged, such as literals.
    sqlite3_stmt* prepare(const char* sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) throw DatabaseError(std::string("SQLite cannot prepare a statement: ") + sqlite3_errmsg(db_));
        statements_.emplace(sql, stmt);
        return stmt;
    }

    [[noreturn]] void fail(int rc) {
        std::string why = sqlite3_errmsg(db_);
        // The low byte is the primary code: a unique violation, 2067 in its extended form, gives
        // 19, SQLITE_CONSTRAINT.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) throw ConstraintError("SQLite: " + why);
        if ((rc & 0xff) == SQLITE_FULL) throw StorageFullError("SQLite: " + why);
        throw DatabaseError("SQLite: " + why);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

SqliteDatabase::SqliteDatabase(const std::string& dataDir, int readers) : maxReaders_(readers < 1 ? 1 : readers) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw DatabaseError("cannot make the data directory " + dataDir + ": " + ec.message());
    file_ = (std::filesystem::path(dataDir) / "zest.db").string();
    // Opened before the thread starts, so the file exists by then and a failure to open it reaches
    // the caller.
    writer_ = std::make_unique<SqliteConnection>(file_);
    checkpointer_ = std::thread([this] {
        SqliteConnection conn(file_);
        std::unique_lock lock(checkpointMutex_);
        while (!checkpointWake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
            lock.unlock();
            conn.checkpoint();
            lock.lock();
        }
        conn.checkpoint();
    });
}

SqliteDatabase::~SqliteDatabase() {
    {
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
}

// Opens no transaction, so two statements in one fn may see different states of the database.
void SqliteDatabase::read(const std::function<void(SqlConnection&)>& fn) {
    std::unique_ptr<SqliteConnection> conn;
    {
        std::unique_lock lock(poolMutex_);
        poolFree_.wait(lock, [&] { return !idle_.empty() || open_ < maxReaders_; });
        if (!idle_.empty()) {
            conn = std::move(idle_.back());
            idle_.pop_back();
        } else {
            // The place is reserved under the lock and the slow opening happens outside it.
            ++open_;
        }
    }
    try {
        if (!conn) conn = std::make_unique<SqliteConnection>(file_);
        fn(*conn);
    } catch (...) {
        std::lock_guard lock(poolMutex_);
        // A connection survives an error from fn and returns to the pool. If opening failed there
        // is none, and the reserved place is given back.
        if (conn) idle_.push_back(std::move(conn));
        else --open_;
        poolFree_.notify_one();
        throw;
    }
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(conn));
    poolFree_.notify_one();
}

void SqliteDatabase::write(const std::function<void(SqlConnection&)>& fn) {
    std::lock_guard lock(writeMutex_);
    // Takes the write lock at once instead of at the first change. It stands outside the try
    // because a failed BEGIN leaves nothing to roll back. fn must not call write() on this
    // database again.
    writer_->run("BEGIN IMMEDIATE", {});
    try {
        fn(*writer_);
        // Recorded inside the transaction, so the key and the changes of fn are committed together
        // or not at all.
        recordOnceKey(*writer_);
        writer_->run("COMMIT", {});
    } catch (...) {
        try {
            // SQLite may have rolled back by itself, which makes this fail; the error is swallowed
            // so that the first one reaches the caller.
            writer_->run("ROLLBACK", {});
        } catch (...) {
        }
        throw;
    }
}

}  // namespace zest::server
