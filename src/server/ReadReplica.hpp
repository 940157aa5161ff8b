#pragma once
// Reads that may lag a moment (leaderboards, configuration) on a standby of the database, given
// with --db-read: `read` runs there and, should the standby not answer, on the primary instead;
// writes always go to the primary.
#include <memory>

#include "server/Database.hpp"

namespace zest::server {

class ReadReplica : public Database {
public:
    ReadReplica(std::unique_ptr<Database> replica, Database& primary) : replica_(std::move(replica)), primary_(primary) {}
    const char* engine() const override { return primary_.engine(); }
    void read(const std::function<void(SqlConnection&)>& fn) override {
        try {
            replica_->read(fn);
        } catch (const ConstraintError&) {
            throw;
        } catch (const DatabaseError&) {
            primary_.read(fn);
        }
    }
    void write(const std::function<void(SqlConnection&)>& fn) override { primary_.write(fn); }
    std::string serialKey() const override { return primary_.serialKey(); }
    std::string schemaLock() const override { return primary_.schemaLock(); }

private:
    std::unique_ptr<Database> replica_;
    Database& primary_;
};

}  // namespace zest::server
