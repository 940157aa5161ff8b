#pragma once
// SQLite in WAL mode: one writer connection, taken in turn (so writers never wait in SQLite's busy
// loop), a pool of reader connections that read beside it, and a thread that moves the log into
// the database file every second, so no request pays for a checkpoint.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Database.hpp"

namespace zest::server {

class SqliteConnection;

class SqliteDatabase : public Database {
public:
    SqliteDatabase(const std::string& dataDir, int readers);
    ~SqliteDatabase() override;
    const char* engine() const override { return "sqlite"; }
    void read(const std::function<void(SqlConnection&)>& fn) override;
    void write(const std::function<void(SqlConnection&)>& fn) override;
    std::string serialKey() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    std::string schemaLock() const override { return ""; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::mutex writeMutex_;
    std::unique_ptr<SqliteConnection> writer_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
    int open_ = 0;
    int maxReaders_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

}  // namespace zest::server
