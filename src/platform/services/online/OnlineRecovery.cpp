/*
 * Makes a recovery code for the signed-in player, or joins this device to an account by its name
 * and code. Making a code needs a game session; restoring does not, as the name and code take its
 * place. A restore changes the store and the client's shared session state only after a good
 * answer, so a failed one leaves the device's stored credentials alone. Both emit a "recovery"
 * event, without the code in it, before they call back.
 */
#include "platform/services/online/OnlineRecovery.hpp"

#include "platform/services/online/AnswerJson.hpp"

namespace zest::services::online {

using nlohmann::json;

void OnlineRecovery::makeCode(std::function<void(const RecoveryResult&)> done) {
    auto finish = [this, done = std::move(done)](const RecoveryResult& r) {
        s_.emit("recovery", {{"action", "code"}, {"status", taskStatusName(r.status)}});
        done(r);
    };
    if (s_.gameSession.empty()) {
        s_.next.post([finish] {
            RecoveryResult r;
            r.error = "not signed in";
            finish(r);
        });
        return;
    }
    s_.call("POST", "/v1/recovery", "", s_.gameSession, [this, finish](const HttpResult& h) {
        json answer = readAnswer(h.body);
        RecoveryResult r;
        if (!h.ok || h.status != 201) {
            // The server no longer takes this session; with the token cleared, the game service
            // counts the player as signed out.
            if (h.ok && h.status == 401) s_.gameSession.clear();
            r.error = ServerClient::failure(h);
        } else if (textField(answer, "recoveryCode").empty()) {
            r.error = ServerClient::unreadable("no recovery code in it");
        } else {
            r.status = TaskStatus::Succeeded;
            r.problem = RecoveryResult::Problem::None;
            r.code = textField(answer, "recoveryCode");
            r.displayName = textField(answer, "displayName");
        }
        finish(r);
    });
}

void OnlineRecovery::restore(const std::string& displayName, const std::string& code,
                             std::function<void(const RecoveryResult&)> done) {
    auto finish = [this, done = std::move(done)](const RecoveryResult& r) {
        s_.emit("recovery", {{"action", "restore"}, {"status", taskStatusName(r.status)}});
        done(r);
    };
    // Credentials of its own for the joined account: the device's present ones stay its old account's
    // until the server has taken the new ones.
    std::string id = ServerClient::randomToken(24), secret = ServerClient::randomToken(43);
    json body = {{"displayName", displayName}, {"recoveryCode", code}, {"deviceId", id}, {"secret", secret}};
    s_.call("POST", "/v1/accounts/restore", body.dump(), "", [this, id, secret, finish](const HttpResult& h) {
        KeyValueStore& store = s_.store();
        json answer = readAnswer(h.body);
        RecoveryResult r;
        if (!h.ok || h.status != 200) {
            // The problem keeps its default unless the status is 401 (wrong code) or 429 (too many
            // tries). This 401 is about the code, so the present session is left alone.
            r.error = ServerClient::failure(h);
            if (h.ok && h.status == 401) r.problem = RecoveryResult::Problem::WrongCode;
            if (h.ok && h.status == 429) r.problem = RecoveryResult::Problem::TooManyTries;
        } else if (textField(answer, "displayName").empty()) {
            r.error = ServerClient::unreadable("no display name in it");
        } else {
            r.status = TaskStatus::Succeeded;
            r.problem = RecoveryResult::Problem::None;
            r.displayName = textField(answer, "displayName");
            store.set(keys::kDeviceId, id);
            store.set(keys::kDeviceSecret, secret);
            // Makes the next authenticate open a session with the new pair instead of asking for
            // another account.
            store.set(keys::kAccountMade, "true");
            // This launch's sessions were the old account's.
            s_.gameSession.clear();
            s_.gameSessionExpires = 0;
            s_.authSession.clear();
            s_.authUserId.clear();
            // Left true, it could make OnlineCloud::read report the restored player's record as
            // absent without asking the server.
            s_.accountMadeNow = false;
            store.flush();
        }
        // Comes after the credentials and sessions are switched, so done may start the new sign-in
        // at once.
        finish(r);
    });
}

}  // namespace zest::services::online
