#pragma once
// PostgreSQL through libpq: a pool of connections, each with its own prepared statements. A
// connection that breaks is reset and its statements prepared again on first use. While the
// database cannot be reached, one request at a time tries to connect (at most the URL's
// connect_timeout): the others are answered at once with the last failure instead of each waiting
// for a connection of its own on its request thread.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Database.hpp"

namespace zest::server {

class PostgresConnection;

class PostgresDatabase : public Database {
public:
    PostgresDatabase(std::string url, int connections);
    ~PostgresDatabase() override;
    const char* engine() const override { return "postgresql"; }
    void read(const std::function<void(SqlConnection&)>& fn) override;
    void write(const std::function<void(SqlConnection&)>& fn) override;
    std::string serialKey() const override { return "BIGSERIAL PRIMARY KEY"; }
    std::string schemaLock() const override { return "SELECT pg_advisory_xact_lock(72657374)"; }
    std::unique_ptr<NoticeListener> listen(const std::string& channel) override;

private:
    void with(const std::function<void(PostgresConnection&)>& fn);
    std::unique_ptr<PostgresConnection> connect();

    std::string url_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    int open_ = 0;
    int max_;
    // ---- while the database cannot be reached
    bool down_ = false;        ///< the last try to connect failed
    bool trying_ = false;      ///< a request is trying to connect now
    std::string downWhy_;      ///< the last failure, told to the requests meanwhile
    std::chrono::steady_clock::time_point retryAt_;  ///< no try before this
};

}  // namespace zest::server
