/*
 * Trades a server authorisation code for a session at the game server. On success the session and
 * user id are left on the shared client; a failure leaves whatever the client held before.
 */
#include "platform/services/online/OnlineAuth.hpp"

#include "platform/services/online/AnswerJson.hpp"

namespace zest::services::online {

using nlohmann::json;

void OnlineAuth::signInWithServerAuthCode(const std::string& code, std::function<void(const AuthResult&)> done) {
    json body = {{"serverAuthCode", code}};
    s_.call("POST", "/v1/auth", body.dump(), "", [this, done = std::move(done)](const HttpResult& r) {
        AuthResult result;
        json answer = readAnswer(r.body);
        auto text = [&](const char* key) { return textField(answer, key); };
        if (!r.ok || r.status != 200) {
            result.error = ServerClient::failure(r);
        } else if (!answer.is_object() || text("authSession").empty() || text("userId").empty()) {
            // A 200 without both session and user id counts as a failure, while a missing display
            // name is accepted as "".
            result.error = ServerClient::unreadable("no auth session in it");
        } else {
            result.status = TaskStatus::Succeeded;
            result.user.userId = text("userId");
            result.user.displayName = text("displayName");
            // Stored before `done` runs, so the callback already finds the session.
            s_.authSession = text("authSession");
            s_.authUserId = result.user.userId;
        }
        done(result);
    });
}

}  // namespace zest::services::online
