/*
 * Keeps a path-to-node table inside the scenario and serves reads and writes on it through the
 * shared queue. The plan and the signed-in user are taken at the call, while the table is
 * consulted on delivery, so a read sees writes delivered before it. Planned failures are decided
 * first, then permission, then content, and each outcome is traced before the caller hears of it.
 */
#include "platform/services/simulated/SimCloud.hpp"
#include "platform/JsonNesting.hpp"

#include <nlohmann/json.hpp>

namespace zest::services::sim {

using nlohmann::json;

void SimCloud::read(const std::string& path, std::function<void(const DbRead&)> done) {
    Plan p = s_.sc.cloudRead;
    // Signing in after the call does not help this request: it is judged as the user of this
    // moment.
    std::string user = s_.authUser;
    s_.queue.post(p.frames, [this, p, path, user, done = std::move(done)] {
        DbRead r;
        if (p.result == "cancelled") {
            r.status = TaskStatus::Canceled;
        } else if (p.result != "ok") {
            r.status = TaskStatus::Faulted;
            r.error = p.error.empty() ? "read failed" : p.error;
        } else if (user.empty()) {
            r.status = TaskStatus::Faulted;
            r.error = "permission denied: not signed in";
        } else {
            auto it = s_.sc.nodes.find(path);
            // A node with an empty owner is readable by any signed-in user.
            if (it != s_.sc.nodes.end() && !it->second.owner.empty() && it->second.owner != user) {
                r.status = TaskStatus::Faulted;
                r.error = "permission denied: not the owner";
            } else {
                r.status = TaskStatus::Succeeded;
                // A missing node is still a successful read, with exists false and json left
                // untouched.
                r.exists = it != s_.sc.nodes.end();
                if (r.exists) r.json = it->second.json;
            }
        }
        s_.emit("cloud", {{"action", "read"}, {"path", path}, {"status", taskStatusName(r.status)}});
        done(r);
    });
}

void SimCloud::write(const std::string& path, const std::string& raw,
                     std::function<void(TaskStatus, const std::string&)> done) {
    Plan p = s_.sc.cloudWrite;
    std::string user = s_.authUser;
    s_.queue.post(p.frames, [this, p, path, raw, user, done = std::move(done)] {
        TaskStatus st = TaskStatus::Succeeded;
        std::string err;
        auto it = s_.sc.nodes.find(path);
        if (p.result == "cancelled") {
            st = TaskStatus::Canceled;
        } else if (p.result != "ok") {
            st = TaskStatus::Faulted;
            err = p.error.empty() ? "write failed" : p.error;
        } else if (user.empty() || (it != s_.sc.nodes.end() && !it->second.owner.empty() && it->second.owner != user)) {
            st = TaskStatus::Faulted;
            err = "permission denied";
        } else if (!jsonNestingWithin(raw) || json::parse(raw, nullptr, false).is_discarded()) {
            st = TaskStatus::Faulted;
            err = "not JSON";
        } else {
            // The writer becomes the owner, so an unowned node is closed to others from here on.
            s_.sc.nodes[path] = Scenario::Node{user, raw};
        }
        s_.emit("cloud", {{"action", "write"}, {"path", path}, {"status", taskStatusName(st)}});
        if (done) done(st, err);
    });
}

}  // namespace zest::services::sim
