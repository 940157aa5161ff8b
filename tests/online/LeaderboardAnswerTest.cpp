// Reading the game server's board pages: what the API gives is taken, an entry that is not one is
// left out, an answer that is no board fails with a reason; and the rows the screen makes of a page.
#include <gtest/gtest.h>

#include "platform/services/online/OnlineLeaderboards.hpp"
#include "ui/LeaderboardScreen.hpp"

using namespace zest;
using namespace zest::services;
using online::OnlineLeaderboards;

namespace {

// Flattens a list to one string in the order given, so a single comparison checks order, fields
// and count together. An entry with a recording reads "1:Ann=120@r-1", one without reads
// "2:Bo=90", and an empty list gives "".
std::string ranks(const std::vector<BoardEntry>& entries) {
    std::string out;
    for (const BoardEntry& e : entries)
        out += (out.empty() ? "" : " ") + std::to_string(e.rank) + ":" + e.name + "=" + std::to_string(e.score) +
               (e.recording.empty() ? "" : "@" + e.recording);
    return out;
}

}  // namespace

TEST(BoardAnswer, PagesAreReadAndWhatIsNoEntryIsLeftOut) {
    struct Case {
        const char* what;
        const char* body;
        bool ok;
        const char* entries;
        const char* me;  // "" for none
        const char* around;
    };
    // Balanced brackets, so the text is well-formed JSON despite its depth. It has to outlive the
    // table below, which keeps only its c_str() pointer.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    const Case cases[] = {
        {"a page with the player's part",
         R"({"entries":[{"rank":2,"name":"Bo","score":90},{"rank":1,"name":"Ann","score":120,"recording":"r-1"}],
             "me":{"rank":14,"name":"Cy","score":12},"around":[{"rank":15,"name":"Di","score":11},{"rank":13,"name":"Ed","score":13}]})",
         true, "1:Ann=120@r-1 2:Bo=90", "14:Cy=12", "13:Ed=13 15:Di=11"},
        {"entries that are not entries", R"({"entries":[{"rank":0,"name":"x","score":1},{"rank":1,"score":5},
             {"rank":2,"name":7,"score":5},{"rank":3,"name":"ok","score":"9"},{"rank":4,"name":"Fay","score":4},7]})",
         true, "4:Fay=4", "", ""},
        {"a recording id that is no id is no recording",
         R"({"entries":[{"rank":1,"name":"A","score":3,"recording":"../x"}]})", true, "1:A=3", "", ""},
        {"control characters in a name", "{\"entries\":[{\"rank\":1,\"name\":\"a\\nb\\u0007\",\"score\":3}]}", true,
         "1:a b =3", "", ""},
        {"an empty board", R"({"entries":[]})", true, "", "", ""},
        {"around without me is dropped", R"({"entries":[],"around":[{"rank":3,"name":"A","score":1}]})", true, "", "",
         ""},
        {"no entries", R"({"leaderboard":"classic"})", false, "", "", ""},
        {"entries not a list", R"({"entries":{"rank":1}})", false, "", "", ""},
        {"not JSON", "<html>", false, "", "", ""},
        {"nested too deep", deep.c_str(), false, "", "", ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no entry or reason from the case before can reach these checks.
        BoardPage page;
        std::string error;
        EXPECT_EQ(OnlineLeaderboards::readPage(c.body, page, error), c.ok) << c.what;
        // The reason is set exactly when the read fails: a success has to leave it empty.
        EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
        // Checked after a failed read too, where the page must hold no entries. The first case
        // sends rank 2 before rank 1 and expects them back in rank order.
        EXPECT_EQ(ranks(page.entries), c.entries) << c.what;
        // Wrapped in a one-element list so that the same formatter serves the player's optional
        // entry.
        EXPECT_EQ(page.me ? ranks({*page.me}) : "", c.me) << c.what;
        EXPECT_EQ(ranks(page.around), c.around) << c.what;
    }
}

TEST(BoardAnswer, ALongNameIsCutAtACharacterNotInsideOne) {
    // The 63 letters fill bytes 0 to 62 and the two-byte character takes 63 and 64, so a plain cut
    // at 64 bytes would keep half of it. The "bbb" is a separate literal because b is a hex digit
    // and would run on into the \xa4 escape.
    std::string name = std::string(63, 'a') + "\xc3\xa4" + "bbb";  // "ä" across the 64-byte limit
    BoardPage page;
    std::string error;
    ASSERT_TRUE(
        OnlineLeaderboards::readPage(R"({"entries":[{"rank":1,"name":")" + name + R"(","score":1}]})", page, error));
    EXPECT_EQ(page.entries.at(0).name, std::string(63, 'a'));
}

TEST(BoardScreen, ThePlayersOwnPartFollowsTheTopBelowAGapOnlyWhenRanksAreLeftOut) {
    // Builds a page with ranks 1 to `top`, the player at rank `me` (0 for signed out) and the
    // given neighbours. Scores are 1000 minus the rank, so they fall as ranks grow.
    auto page = [](int top, int me, std::vector<int> around) {
        BoardPage p;
        for (int r = 1; r <= top; ++r) p.entries.push_back({r, "p" + std::to_string(r), 1000 - r, ""});
        if (me > 0) p.me = BoardEntry{me, "p" + std::to_string(me), 1000 - me, ""};
        for (int r : around) p.around.push_back({r, "p" + std::to_string(r), 1000 - r, ""});
        return p;
    };
    struct Case {
        const char* what;
        BoardPage page;
        const char* rows;  // ranks, the player's with a star, the gap as "|"
    };
    const Case cases[] = {
        {"signed out", page(10, 0, {}), "1 2 3 4 5 6 7 8 9 10"},
        {"in the top", page(10, 4, {3, 4, 5}), "1 2 3 4* 5 6 7 8 9 10"},
        {"a short board", page(3, 2, {1, 2, 3}), "1 2* 3"},
        {"far below", page(10, 40, {39, 40, 41}), "1 2 3 4 5 6 7 | 39 40* 41"},
        {"the last of the board", page(10, 40, {38, 39, 40}), "1 2 3 4 5 6 7 | 39 40*"},
        {"the server left the player out of the part", page(10, 12, {11, 13}), "1 2 3 4 5 6 7 | 11 12* 13"},
        {"right after the rows kept", page(10, 9, {8, 9, 10}), "1 2 3 4 5 6 7 8 9* 10"},
        {"just below the top", page(10, 11, {10, 11, 12}), "1 2 3 4 5 6 7 | 10 11* 12"},
        {"a part that meets the top", page(7, 9, {8, 9, 10}), "1 2 3 4 5 6 7 8 9* 10"},
    };
    for (const Case& c : cases) {
        // Stays -1 when nothing is left out; otherwise it is the index of the line that the gap
        // comes before.
        int gap = -1;
        std::vector<LeaderboardScreen::Line> lines = LeaderboardScreen::lines(c.page, gap);
        std::string rows;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (int(i) == gap) rows += " |";
            rows += " " + std::to_string(lines[i].rank) + (lines[i].mine ? "*" : "");
        }
        // Each row adds a leading space, dropped here; substr(1) would throw on an empty string,
        // but every case has at least three rows.
        EXPECT_EQ(rows.substr(1), c.rows) << c.what;
        // The gap uses up a row of its own: "far below" needs 7 + 1 + 3 = 11.
        EXPECT_LE(lines.size() + (gap >= 0), size_t(LeaderboardScreen::kRows)) << c.what;
    }
}
