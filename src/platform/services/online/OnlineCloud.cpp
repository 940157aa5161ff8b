/*
 * Turns a record path into a request made in the auth session, and the answer into a task status.
 * Reads and writes share a map of versions: each good answer stores the version the server gave
 * for the path, and the next write sends it as a condition, which ties that write to the data last
 * seen. Both emit a "cloud" event before they call back, and a call turned down locally is
 * answered through the client's queue.
 */
#include "platform/services/online/OnlineCloud.hpp"

#include "platform/services/online/AnswerJson.hpp"

namespace zest::services::online {

using nlohmann::json;

std::string OnlineCloud::urlPath(const std::string& path) {
    const std::string prefix = "users/";
    // Just one non-empty segment may follow the prefix: "users/ab" passes, while "users/",
    // "users/a/b" and "other/a" give "", which both callers report as "no such path".
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size() || path.find('/', prefix.size()) != std::string::npos)
        return "";
    return "/v1/cloud/users/" + ServerClient::encodeSegment(path.substr(prefix.size()));
}

void OnlineCloud::read(const std::string& path, std::function<void(const DbRead&)> done) {
    auto finish = [this, path, done = std::move(done)](const DbRead& r) {
        s_.emit("cloud", {{"action", "read"}, {"path", path}, {"status", taskStatusName(r.status)}});
        done(r);
    };
    std::string url = urlPath(path);
    if (s_.authSession.empty() || url.empty()) {
        DbRead r;
        r.error = url.empty() ? "no such path" : "permission denied: not signed in";
        s_.next.post([finish, r] { finish(r); });
        return;
    }
    // A path whose version is already in the map is still asked for, so an entry written in this
    // launch can be read back.
    if (s_.accountMadeNow && !versions_.count(path)) {
        // An account made moments ago has no entry yet: no need to ask (nor to have the server answer 404).
        s_.next.post([finish] {
            DbRead r;
            r.status = TaskStatus::Succeeded;
            finish(r);
        });
        return;
    }
    s_.call("GET", url, "", s_.authSession, [this, path, finish](const HttpResult& h) {
        DbRead r;
        json answer = readAnswer(h.body);
        // A missing entry is a successful read without `exists` set. Its old version is dropped so
        // that the next write carries no If-Match.
        if (h.ok && h.status == 404) {
            r.status = TaskStatus::Succeeded;
            versions_.erase(path);
        } else if (!h.ok || h.status != 200) {
            r.error = ServerClient::failure(h);
        } else if (!answer.is_object() || !answer.contains("value") || !answer["version"].is_number_integer()) {
            r.error = ServerClient::unreadable("no value and version in it");
        } else {
            r.status = TaskStatus::Succeeded;
            r.exists = true;
            // Invalid UTF-8 is replaced here; the library's default handler would throw instead.
            r.json = answer["value"].dump(-1, ' ', false, json::error_handler_t::replace);
            versions_[path] = answer["version"].get<int64_t>();
        }
        finish(r);
    });
}

void OnlineCloud::write(const std::string& path, const std::string& raw,
                        std::function<void(TaskStatus, const std::string&)> done) {
    auto finish = [this, path, done = std::move(done)](TaskStatus st, const std::string& error) {
        s_.emit("cloud", {{"action", "write"}, {"path", path}, {"status", taskStatusName(st)}});
        if (done) done(st, error);
    };
    std::string url = urlPath(path);
    if (s_.authSession.empty() || url.empty()) {
        std::string error = url.empty() ? "no such path" : "permission denied";
        s_.next.post([finish, error] { finish(TaskStatus::Faulted, error); });
        return;
    }
    HttpHeaders headers = {{"Idempotency-Key", ServerClient::randomToken(24)}};
    auto known = versions_.find(path);
    // A known version 7 goes out as "7", quotes included, as HTTP writes entity tags.
    if (known != versions_.end()) headers.emplace_back("If-Match", "\"" + std::to_string(known->second) + "\"");
    s_.call("PUT", url, raw, s_.authSession, [this, path, finish](const HttpResult& h) {
        json answer = readAnswer(h.body);
        if (!h.ok || (h.status != 200 && h.status != 201)) {
            finish(TaskStatus::Faulted, ServerClient::failure(h));
        } else if (!answer.is_object() || !answer["version"].is_number_integer()) {
            finish(TaskStatus::Faulted, ServerClient::unreadable("no version in it"));
        } else {
            // Kept so that a second write can follow this one without a read between them.
            versions_[path] = answer["version"].get<int64_t>();
            finish(TaskStatus::Succeeded, "");
        }
    }, std::move(headers));
}

}  // namespace zest::services::online
