/*
 * Signs a device in and posts scores through the shared server client. Signing in runs in stages:
 * credentials are read or made, an account is made unless the store says there is one, and then a
 * session is opened, whose token and expiry go into the client, where the leaderboard and recovery
 * calls use the token too. A score goes out under that session, which is renewed first when it is
 * close to its end. A 401 to a renewal or a post clears the token, and the player then counts as
 * signed out.
 */
#include "platform/services/online/OnlineGameService.hpp"

#include "platform/services/online/AnswerJson.hpp"

namespace zest::services::online {

using nlohmann::json;

namespace {
// A stored id that fails this is replaced by authenticate, so a stricter rule would cut devices
// off from their accounts.
bool validDeviceId(const std::string& id) {
    return id.size() >= 16 && id.size() <= 128 &&
           id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}
}  // namespace

// The expiry is in seconds and the clock in microseconds. With an expiry of 1000 and the clock at
// 940 s, 60 s are left, which is not over 60, so the answer is no.
bool OnlineGameService::isAuthenticated() const {
    // A session that ends within a minute is as good as gone: sign in again.
    return configured_ && signedIn() && s_.gameSessionExpires - s_.nowMicros() / 1000000 > 60;
}

void OnlineGameService::authenticate(std::function<void(bool)> done) {
    KeyValueStore& store = s_.store();
    std::optional<std::string> id = store.get(keys::kDeviceId), secret = store.get(keys::kDeviceSecret);
    if (!id || !secret || !validDeviceId(*id) || secret->size() < 32 || secret->size() > 256) {
        // A new device: its credentials are kept before they leave it.
        store.set(keys::kDeviceId, ServerClient::randomToken(24));
        store.set(keys::kDeviceSecret, ServerClient::randomToken(43));
        // The flag spoke for the old id; left in place, it would keep the new one from getting an
        // account.
        store.remove(keys::kAccountMade);
        store.flush();
    }
    if (store.get(keys::kAccountMade).value_or("") != "true") {
        makeAccount(preferredName_, std::move(done));
        return;
    }
    openSession(std::move(done));
}

void OnlineGameService::makeAccount(const std::string& name, std::function<void(bool)> done) {
    KeyValueStore& store = s_.store();
    json body = {{"deviceId", store.get(keys::kDeviceId).value_or("")},
                 {"secret", store.get(keys::kDeviceSecret).value_or("")}};
    if (!name.empty()) body["displayName"] = name;
    s_.call("POST", "/v1/accounts", body.dump(), "", [this, name, done = std::move(done)](const HttpResult& r) mutable {
        json answer = readAnswer(r.body);
        std::string error = answer.is_object() ? textField(answer, "error") : "";
        // A taken name and a known device both come as 409, so the error text has to tell them
        // apart. The retry passes an empty name, which fails this test, so it happens at most
        // once.
        if (r.ok && r.status == 409 && error.find("display name") != std::string::npos && !name.empty()) {
            // Someone has the name already: the server names this player instead.
            makeAccount("", std::move(done));
            return;
        }
        // 409 for the device: the account was made by an earlier sign-in whose answer was lost.
        if (r.ok && (r.status == 201 || r.status == 409)) {
            // True for 201 alone: OnlineCloud::read then reports the record as absent without
            // asking, which could be wrong for an account made earlier.
            s_.accountMadeNow = r.status == 201;
            s_.store().set(keys::kAccountMade, "true");
            s_.store().flush();
            openSession(std::move(done));
            return;
        }
        done(false);
    });
}

// Nothing is stored until the answer has passed the whole check, so a failed attempt leaves the
// earlier session and player as they were.
void OnlineGameService::openSession(std::function<void(bool)> done) {
    KeyValueStore& store = s_.store();
    json body = {{"deviceId", store.get(keys::kDeviceId).value_or("")},
                 {"secret", store.get(keys::kDeviceSecret).value_or("")}};
    s_.call("POST", "/v1/sessions", body.dump(), "", [this, done = std::move(done)](const HttpResult& r) {
        json answer = readAnswer(r.body);
        bool good = r.ok && r.status == 200 && answer.is_object() && !textField(answer, "session").empty() &&
                    answer.contains("expiresAt") && answer["expiresAt"].is_number_integer();
        if (!good) {
            done(false);
            return;
        }
        s_.gameSession = textField(answer, "session");
        s_.gameSessionExpires = answer["expiresAt"].get<int64_t>();
        userId_ = textField(answer, "userId");
        displayName_ = textField(answer, "displayName");
        code_ = textField(answer, "serverAuthCode");
        done(true);
    });
}

// With `now`, done runs before this returns; otherwise it is handed to the client's queue. The
// reason is chosen from the session as it stands, so after a renewal answered with 401 it says
// "not signed in".
void OnlineGameService::notPosted(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done, bool now) {
    s_.emit("leaderboard", {{"id", report.leaderboardId}, {"score", report.score}, {"ok", false}});
    ScoreOutcome outcome;
    outcome.reason = signedIn() ? "no such board" : "not signed in to the game server";
    if (now) {
        done(outcome);
        return;
    }
    s_.next.post([done = std::move(done), outcome] { done(outcome); });
}

void OnlineGameService::reportScore(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done) {
    if (!signedIn()) {
        notPosted(report, std::move(done), false);
        return;
    }
    // With 301 s left the score goes straight out; with 300 s the session is renewed first.
    if (s_.gameSessionExpires - s_.nowMicros() / 1000000 > 300) {
        post(report, std::move(done));
        return;
    }
    // Renewed a few minutes before it ends, so a long play keeps its session.
    s_.call("POST", "/v1/sessions/renew", "", s_.gameSession,
            [this, report, done = std::move(done)](const HttpResult& r) mutable {
                json answer = readAnswer(r.body);
                if (r.ok && r.status == 200 && answer.is_object() && !textField(answer, "session").empty() &&
                    answer.contains("expiresAt") && answer["expiresAt"].is_number_integer()) {
                    s_.gameSession = textField(answer, "session");
                    s_.gameSessionExpires = answer["expiresAt"].get<int64_t>();
                } else if (r.ok && r.status == 401) {
                    s_.gameSession.clear();  // signed out: the next scene load signs in again
                }
                // The post goes ahead even if the renewal failed, since the old session may still
                // have some minutes left. After a 401 the token is empty, and post reports the
                // score as not posted.
                post(report, std::move(done));
            });
}

void OnlineGameService::post(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done) {
    const std::string& board = report.board;
    // The board name goes into the URL unencoded, so nothing but these three names may get past
    // here.
    if (!signedIn() || (board != "classic" && board != "arcade" && board != "daily")) {
        notPosted(report, std::move(done), true);
        return;
    }
    // The recording is the game's own JSON text: it goes in as it is.
    std::string body = "{\"score\":" + std::to_string(report.score);
    // Joined on without quoting or parsing: score 120 and recording {"a":1} give
    // {"score":120,"recording":{"a":1}}. Text that is not valid JSON would spoil the whole body.
    if (!report.recording.empty()) body += ",\"recording\":" + report.recording;
    body += "}";
    s_.call("POST", "/v1/leaderboards/" + board + "/scores", body, s_.gameSession,
            [this, report, done = std::move(done)](const HttpResult& r) {
                ScoreOutcome outcome = outcomeOf(r);
                if (r.ok && r.status == 401) s_.gameSession.clear();
                // An empty status means the server gave no verdict, so the event has just the
                // reason.
                if (outcome.status.empty())
                    s_.emit("leaderboard", {{"id", report.leaderboardId},
                                            {"score", report.score},
                                            {"ok", false},
                                            {"reason", outcome.reason}});
                else
                    s_.emit("leaderboard", {{"id", report.leaderboardId},
                                            {"score", report.score},
                                            {"ok", outcome.success},
                                            {"status", outcome.status},
                                            {"reason", outcome.reason}});
                done(outcome);
            },
            {{"Idempotency-Key", ServerClient::randomToken(24)}});
}

ScoreOutcome OnlineGameService::outcomeOf(const HttpResult& r) {
    json answer = readAnswer(r.body);
    ScoreOutcome outcome;
    // A verdict comes with a status of the three words, whatever the HTTP status says.
    std::string status = answer.is_object() ? textField(answer, "status") : "";
    if (r.ok && (status == "accepted" || status == "refused" || status == "queued")) {
        outcome.status = status;
        // A queued score counts as a success for now; its postId is what askOutcome needs to ask
        // for the final verdict.
        outcome.success = status != "refused";
        outcome.reason = textField(answer, "reason");
        if (answer.contains("rank") && answer["rank"].is_number_integer()) outcome.rank = answer["rank"].get<int64_t>();
        outcome.postId = textField(answer, "postId");
    } else {
        outcome.reason = ServerClient::failure(r);  // why it was not taken
    }
    return outcome;
}

void OnlineGameService::showLeaderboards() {
    // No screen of its own: the game draws the server's boards itself (OnlineLeaderboards).
    s_.emit("leaderboard", {{"action", "show"}});
}

}  // namespace zest::services::online
