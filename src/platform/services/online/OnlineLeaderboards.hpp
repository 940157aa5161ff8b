#pragma once
// The game server's boards: `GET /v1/leaderboards/<board>?period=&limit=` (with the game session
// when signed in, so the answer holds the player's own rank and the players around it) and the kept
// games of top entries, `GET /v1/recordings/<id>`. An answer that is not what the API gives fails
// with one clear reason; a malformed entry is left out, never shown half read.
#include <functional>
#include <string>
#include <string_view>

#include "platform/services/Leaderboards.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineLeaderboards : public Leaderboards {
public:
    /// The largest recording the game takes (the server keeps none larger).
    static constexpr size_t kMaxRecordingBytes = 256 * 1024;
    static constexpr int kMaxEntries = 100;

    explicit OnlineLeaderboards(ServerClient& server) : s_(server) {}
    void fetch(const std::string& board, const std::string& period, int limit,
               std::function<void(const BoardPage&, const std::string&)> done) override;
    void fetchRecording(const std::string& id,
                        std::function<void(const std::string&, const std::string&)> done) override;
    /// GET /v1/leaderboards/scores/<postId> in the game session that posted it.
    void askOutcome(const std::string& postId, std::function<void(const ScoreOutcome&)> done) override;

    /// Reads a board's answer into `page`; false with the reason when it is not a board.
    static bool readPage(std::string_view body, BoardPage& page, std::string& error);

private:
    ServerClient& s_;
};

}  // namespace zest::services::online
