#pragma once
// Storage behind one interface with two engines, SQLite and PostgreSQL. Queries are written once,
// with `?` for each parameter, and run as prepared statements kept per connection (a statement is
// known by the address of its text, so statements are string constants). Parameters and results
// travel as text or integers; a NULL result cell is an empty optional.
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace zest::server {

using SqlValue = std::variant<std::monostate, int64_t, std::string>;

struct SqlRow {
    std::vector<std::optional<std::string>> cells;
    bool isNull(size_t i) const { return !cells.at(i).has_value(); }
    const std::string& text(size_t i) const;
    int64_t integer(size_t i) const;
};
using SqlRows = std::vector<SqlRow>;

/// A database call failed (connection lost, bad SQL, ...). The message never holds parameters.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// The database's disk is full: the change was not made (reads go on).
class StorageFullError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
/// A uniqueness or other constraint refused a change.
class ConstraintError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    /// Runs one prepared statement with its parameters and returns its rows.
    virtual SqlRows run(const char* sql, std::initializer_list<SqlValue> params = {}) = 0;
    /// Runs a script of several statements without parameters (migrations).
    virtual void script(const std::string& sql) = 0;
};

/// Hears the notices that the servers sharing a database send on one channel (PostgreSQL's
/// LISTEN/NOTIFY): a notice sent inside a write arrives when the write commits.
class NoticeListener {
public:
    virtual ~NoticeListener() = default;
    /// The payloads of the notices that arrived, waiting at most `timeout` for the first (none when
    /// it passed). Throws DatabaseError when the connection is lost: a new listener is needed.
    virtual std::vector<std::string> wait(std::chrono::milliseconds timeout) = 0;
};

class Database {
public:
    virtual ~Database() = default;
    /// "sqlite" or "postgresql".
    virtual const char* engine() const = 0;
    /// Runs `fn` on a connection for reading.
    virtual void read(const std::function<void(SqlConnection&)>& fn) = 0;
    /// Runs `fn` in one transaction: committed when it returns, rolled back when it throws.
    virtual void write(const std::function<void(SqlConnection&)>& fn) = 0;
    /// Text that differs between the engines in a schema: an auto-numbered key column, the
    /// statement that keeps other servers out while the schema changes.
    virtual std::string serialKey() const = 0;
    virtual std::string schemaLock() const = 0;
    /// A listener of `channel` (an SQL identifier of ours), or null where servers share no notices
    /// (SQLite). Throws DatabaseError when it cannot connect.
    virtual std::unique_ptr<NoticeListener> listen(const std::string& channel) {
        (void)channel;
        return nullptr;
    }

    /// `postgresql://…` or `postgres://…`: PostgreSQL; otherwise the SQLite file `zest.db` in the
    /// data directory `dataDir` (made if missing). `connections`: the most kept open at once.
    static std::unique_ptr<Database> open(const std::string& url, const std::string& dataDir, int connections);
};

}  // namespace zest::server
