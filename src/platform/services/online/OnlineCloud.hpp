#pragma once
// The cloud record on the game server: `users/<name>` read and written inside the auth session,
// each write based on the version last read (a first write creates the entry).
#include <functional>
#include <map>
#include <string>

#include "platform/services/CloudDatabase.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineCloud : public CloudDatabase {
public:
    explicit OnlineCloud(ServerClient& server) : s_(server) {}
    void read(const std::string& path, std::function<void(const DbRead&)> done) override;
    void write(const std::string& path, const std::string& rawJson,
               std::function<void(TaskStatus, const std::string& error)> done) override;
    std::string describe(const std::string& path) const override { return s_.base() + "/v1/cloud/" + path; }

private:
    /// "/v1/cloud/users/<encoded name>" for "users/<name>", "" for any other path.
    static std::string urlPath(const std::string& path);
    ServerClient& s_;
    std::map<std::string, int64_t> versions_;  // by path, as last read or written
};

}  // namespace zest::services::online
