#pragma once
// The cloud JSON database: nodes by slash-separated path, read once, write raw JSON. Reads and writes
// are made inside an authentication-service session; a node belongs to the user who created it.
#include <functional>
#include <string>

#include "platform/services/Task.hpp"

namespace zest::services {

struct DbRead {
    TaskStatus status = TaskStatus::Faulted;
    bool exists = false;   ///< the node holds a value
    std::string json;      ///< its raw JSON when it exists
    std::string error;
};

class CloudDatabase {
public:
    virtual ~CloudDatabase() = default;
    virtual void read(const std::string& path, std::function<void(const DbRead&)> done) = 0;
    virtual void write(const std::string& path, const std::string& rawJson,
                       std::function<void(TaskStatus, const std::string& error)> done) = 0;
    /// Text form of the reference to a node ("" = the root).
    virtual std::string describe(const std::string& path) const = 0;
};

}  // namespace zest::services
