// Scores on the real zest-server with the real zest-verify beside it: an autoplayed game's
// recording is accepted and ranked, its recording kept for anyone to watch; every forgery of it is
// refused end to end and leaves the board as it was.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "../common/Loopback.hpp"
#include "../common/StartedServer.hpp"
#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest::testing {
namespace {

using nlohmann::json;

// A reply as the tests see it. `status` stays 0 when the connection failed or too little came
// back; `body` is null without a header end, and a discarded value when the text is not JSON.
struct Answer {
    int status = 0;
    json body;
};

/// One HTTP/1.1 request to the server on loopback, read to the end of the connection.
Answer request(int port, const std::string& method, const std::string& target, const std::string& body = "",
               const std::string& token = "") {
    Answer a;
    int fd = connectToLoopback(port);
    if (fd < 0) return a;
    // "Connection: close" makes the server end the connection after its reply, which is how the
    // reading loop below knows it has everything.
    std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
    if (!body.empty()) req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    // send() may take only part of the data, so the loop goes on from what was sent. MSG_NOSIGNAL
    // turns a connection closed by the server into an error return instead of a SIGPIPE that would
    // end the test process.
    for (size_t sent = 0; sent < req.size();) {
        ssize_t n = ::send(fd, req.data() + sent, req.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    char buf[65536];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // In "HTTP/1.1 201 Created" the first nine characters are the version and a space, so the
    // three from index 9 are the status, 201.
    if (raw.size() > 12) a.status = std::stoi(raw.substr(9, 3));
    if (size_t at = raw.find("\r\n\r\n"); at != std::string::npos) a.body = json::parse(raw.substr(at + 4), nullptr, false);
    return a;
}

/// Autoplays on `seed` to the game over of a classic game: its recording and score.
std::pair<json, int64_t> autoplayedClassicGame(uint64_t seed) {
    SimOptions o;
    o.seed = seed;
    std::string error;
    auto sim = Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    if (!sim) return {};
    GameRecorder& recorder = sim->app().recorder();
    // Reports are added at a game's end, so the newest one being classic means the game is over.
    auto played = [&] { return !recorder.reports().empty() && recorder.reports().back().mode == "classic"; };
    // Bounded at 4000 commands of 20 frames, 80000 frames in all, so a game that never ends fails
    // the check below instead of hanging.
    for (int s = 0; s < 4000 && !played(); ++s)
        sim->handle(json{{"cmd", "autoplay"}, {"frames", 20}, {"mode", "classic"}, {"skill", 0.6}}.dump());
    EXPECT_TRUE(played());
    json r = json::parse(recorder.lastRecording(), nullptr, false);
    // Each entry of "scores" is a pair whose second element is the score, so the last pair holds
    // the final one. -1 marks a recording that did not parse or has no scores; the caller's
    // assertions then stop the test.
    int64_t score = r.is_object() && !r["scores"].empty() ? r["scores"].back()[1].get<int64_t>() : -1;
    return {r, score};
}

/// Each post is answered with its verdict.
class VerifiedScores : public StartedServer {
protected:
    // The long wait gives the replay time to finish within the post, so the answer carries
    // "accepted" or "refused" rather than "queued".
    VerifiedScores() : StartedServer({"--verify-wait-ms", "10000"}) {}
};

// The forgeries are posted first, while the board is empty, so an empty board afterwards shows
// that none was entered. The genuine recording follows and must take rank 1.
TEST_F(VerifiedScores, AnAutoplayedGameIsAcceptedAndEveryForgeryOfItRefused) {
    auto [recording, score] = autoplayedClassicGame(5);
    ASSERT_TRUE(recording.is_object());
    // Zero would spoil the forgeries: a doubled claim of 0 is still the true score.
    ASSERT_GT(score, 0);

    json device = {{"deviceId", "verified-device-0123456789"}, {"secret", "secret-of-the-verified-device-0123456789"},
                   {"displayName", "Ann"}};
    ASSERT_EQ(request(server.port(), "POST", "/v1/accounts", device.dump()).status, 201);
    // The session is asked for with the same device id and secret; the name belongs only to making
    // the account.
    device.erase("displayName");
    std::string session = request(server.port(), "POST", "/v1/sessions", device.dump()).body.value("session", "");
    ASSERT_FALSE(session.empty());
    // A refusal is also answered with HTTP 200; the verdict is in the body's "status".
    auto post = [&](const std::string& board, int64_t claimed, const json& rec) {
        Answer a = request(server.port(), "POST", "/v1/leaderboards/" + board + "/scores",
                           json{{"score", claimed}, {"recording", rec}}.dump(), session);
        EXPECT_EQ(a.status, 200) << a.body.dump();
        return a.body;
    };

    struct Forgery {
        const char* what;
        std::string board;
        int64_t claimed;
        json recording;
        const char* reason;  ///< "" : any reason
    };
    // Each edited copy starts from the genuine recording and changes one thing, so a refusal can
    // be traced to that change.
    json doubled = recording;
    // Doubles the whole timeline to agree with the claim of score * 2: a last entry of 42 becomes
    // 84, and 84 is claimed.
    for (auto& s : doubled["scores"]) s[1] = s[1].get<int64_t>() * 2;
    json otherSeed = recording;
    // Picks a value sure to differ from the recorded one: "…01" becomes "…02", anything else
    // becomes "…01".
    otherSeed["random"][0] = otherSeed["random"][0].get<std::string>() == "0000000000000001" ? "0000000000000002" : "0000000000000001";
    json otherBuild = recording;
    otherBuild["build"] = "zest 0.0.0 play 0";
    json touchesMoved = recording;
    int moved = 0;
    for (auto& in : touchesMoved["inputs"]) {
        // [frames since the last, "t", phase, finger, x, y]: every touch lands 37 pixels to the right.
        if (in.size() >= 6 && in[1] == "t" && in[4].is_number()) in[4] = in[4].get<double>() + 37.0, ++moved;
    }
    // With no touch moved the copy would equal the genuine recording, and its refusal could not be
    // expected.
    ASSERT_GT(moved, 0) << "the game was played by touch";
    std::vector<Forgery> forgeries = {
        {"a higher score claimed", "classic", score + 1, recording, "the replay ended with another score"},
        {"the score timeline edited to match a higher claim", "classic", score * 2, doubled, ""},
        {"another seed", "classic", score, otherSeed, ""},
        {"the touches moved", "classic", score, touchesMoved, ""},
        {"another build", "classic", score, otherBuild, "made by another version"},
        {"a classic game posted to the arcade board", "arcade", score, recording, "another mode"},
        {"no game at all", "classic", score, json{{"mode", "classic"}, {"scores", {{0, score}}}}, "not a recording"},
    };
    for (const Forgery& f : forgeries) {
        json answer = post(f.board, f.claimed, f.recording);
        EXPECT_EQ(answer["status"], "refused") << f.what << ": " << answer.dump();
        EXPECT_FALSE(answer.value("reason", "").empty()) << f.what;
        // A given reason must match exactly, not just be contained in the answer.
        if (*f.reason) EXPECT_EQ(answer["reason"], f.reason) << f.what;
    }
    // Read without a session token: the board's entries are open to a caller who is not signed in.
    EXPECT_TRUE(request(server.port(), "GET", "/v1/leaderboards/classic").body["entries"].empty());

    // The very recording the forgeries were made from is still accepted after all those refusals.
    json accepted = post("classic", score, recording);
    EXPECT_EQ(accepted["status"], "accepted") << accepted.dump();
    EXPECT_EQ(accepted["rank"], 1);
    // This time the session is sent, so the answer can also hold the caller's own place under
    // "me".
    json board = request(server.port(), "GET", "/v1/leaderboards/classic", "", session).body;
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["entries"][0]["name"], "Ann");
    EXPECT_EQ(board["entries"][0]["score"], score);
    EXPECT_EQ(board["me"]["rank"], 1);
    // Anyone may watch the top game: the kept recording is the one posted.
    Answer kept = request(server.port(), "GET", "/v1/recordings/" + board["entries"][0].value("recording", "none"));
    EXPECT_EQ(kept.status, 200);
    // Compares parsed JSON values, so spacing and the order of keys in the server's text do not
    // matter.
    EXPECT_EQ(kept.body, recording);
}

}  // namespace
}  // namespace zest::testing
#endif
