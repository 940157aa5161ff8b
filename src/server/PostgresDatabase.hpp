#pragma once
// PostgreSQL through libpq: a pool of connections, each with its own prepared statements. A
// connection that breaks is reset and its statements prepared again on first use.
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

    std::string url_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    int open_ = 0;
    int max_;
};

}  // namespace zest::server
