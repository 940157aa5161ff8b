/*
 * Asks the server for board pages, recordings and the outcome of earlier score posts, and checks
 * the answers before handing them on. Each request carries the game session the client holds at
 * that moment, even an empty one. A page goes through readPage, which works on text alone: a bad
 * page fails as a whole, while a bad entry is skipped. Failures reach the caller as a reason in
 * words.
 */
#include "platform/services/online/OnlineLeaderboards.hpp"

#include <algorithm>

#include "platform/services/online/AnswerJson.hpp"
#include "platform/services/online/OnlineGameService.hpp"

namespace zest::services::online {

using nlohmann::json;

namespace {

// Text that passes needs no encoding in a URL path, so the requests below append ids as they are.
bool idText(const std::string& s) {
    return !s.empty() && s.size() <= 128 &&
           s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

/// A name as it may be shown: control characters become spaces, at most 64 bytes (cut at a
/// character's start).
std::string shownName(std::string name) {
    for (char& c : name)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = ' ';
    if (name.size() > 64) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character starts
        // at byte 63, byte 64 is such a byte, so the cut moves back to 63 and the whole character
        // goes.
        size_t cut = 64;
        while (cut > 0 && ((unsigned char)name[cut] & 0xc0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

bool readEntry(const json& j, BoardEntry& e) {
    if (!j.is_object()) return false;
    auto rank = j.find("rank"), name = j.find("name"), score = j.find("score");
    if (rank == j.end() || !rank->is_number_integer() || rank->get<int64_t>() < 1) return false;
    if (name == j.end() || !name->is_string()) return false;
    if (score == j.end() || !score->is_number_integer()) return false;
    e.rank = rank->get<int64_t>();
    e.name = shownName(name->get<std::string>());
    e.score = score->get<int64_t>();
    std::string recording = textField(j, "recording");
    // An unusable id costs the entry its recording, not its place on the board.
    e.recording = idText(recording) ? recording : "";
    return true;
}

}  // namespace

bool OnlineLeaderboards::readPage(std::string_view body, BoardPage& page, std::string& error) {
    page = BoardPage{};
    json answer = readAnswer(body);
    if (!answer.is_object() || !answer.contains("entries") || !answer["entries"].is_array()) {
        error = ServerClient::unreadable("no entries");
        return false;
    }
    for (const json& j : answer["entries"]) {
        BoardEntry e;
        // The cap counts readable entries in the order sent, before the sort, so those past the
        // hundredth are dropped whatever their rank.
        if (readEntry(j, e) && int(page.entries.size()) < kMaxEntries) page.entries.push_back(std::move(e));
    }
    // Stable, so players who share a rank stay in the server's order.
    std::stable_sort(page.entries.begin(), page.entries.end(),
                     [](const BoardEntry& a, const BoardEntry& b) { return a.rank < b.rank; });
    if (auto me = answer.find("me"); me != answer.end()) {
        BoardEntry e;
        if (readEntry(*me, e)) page.me = std::move(e);
    }
    // The neighbours are read only if the player's own entry was readable, and at most 20 are
    // kept.
    if (auto around = answer.find("around"); page.me && around != answer.end() && around->is_array()) {
        for (const json& j : *around) {
            BoardEntry e;
            if (readEntry(j, e) && page.around.size() < 20) page.around.push_back(std::move(e));
        }
        std::stable_sort(page.around.begin(), page.around.end(),
                         [](const BoardEntry& a, const BoardEntry& b) { return a.rank < b.rank; });
    }
    return true;
}

void OnlineLeaderboards::fetch(const std::string& board, const std::string& period, int limit,
                               std::function<void(const BoardPage&, const std::string&)> done) {
    // A limit of 0 becomes 1 and 500 becomes 100, so no more is asked for than readPage keeps.
    limit = std::clamp(limit, 1, kMaxEntries);
    std::string path = "/v1/leaderboards/" + ServerClient::encodeSegment(board) +
                       "?period=" + ServerClient::encodeSegment(period) + "&limit=" + std::to_string(limit);
    s_.call("GET", path, "", s_.gameSession, [done = std::move(done)](const HttpResult& r) {
        BoardPage page;
        std::string error;
        if (!r.ok || r.status != 200)
            error = ServerClient::failure(r);
        else
            readPage(r.body, page, error);
        done(page, error);
    });
}

// Gives the recording's JSON text and an empty error, or empty text and a reason. A top-level
// "mode" marks the answer as the recording itself, so an inner "recording" object is unwrapped
// only without one.
void OnlineLeaderboards::fetchRecording(const std::string& id,
                                        std::function<void(const std::string&, const std::string&)> done) {
    if (!idText(id)) {
        s_.next.post([done = std::move(done)] { done("", "no such recording"); });
        return;
    }
    s_.call("GET", "/v1/recordings/" + id, "", s_.gameSession, [done = std::move(done)](const HttpResult& r) {
        if (!r.ok || r.status != 200) return done("", ServerClient::failure(r));
        // Tested before parsing, so an oversized body costs no parse.
        if (r.body.size() > kMaxRecordingBytes) return done("", ServerClient::unreadable("a recording over 256 KiB"));
        json answer = readAnswer(r.body);
        if (!answer.is_object()) return done("", ServerClient::unreadable("not a recording"));
        // The recording itself, or wrapped as {"recording": {...}}.
        if (auto inner = answer.find("recording");
            inner != answer.end() && inner->is_object() && !answer.contains("mode"))
            return done(inner->dump(), "");
        // Passes on the body as received instead of dumping it again, so the text stays as the
        // server sent it.
        done(r.body, "");
    });
}

// Reads the answer with the same outcomeOf as the post itself, so both give an outcome of the same
// form.
void OnlineLeaderboards::askOutcome(const std::string& postId, std::function<void(const ScoreOutcome&)> done) {
    if (!idText(postId)) {
        s_.next.post([done = std::move(done)] {
            ScoreOutcome none;
            none.reason = "no such score post";
            done(none);
        });
        return;
    }
    s_.call("GET", "/v1/leaderboards/scores/" + postId, "", s_.gameSession,
            [done = std::move(done)](const HttpResult& r) { done(OnlineGameService::outcomeOf(r)); });
}

}  // namespace zest::services::online
