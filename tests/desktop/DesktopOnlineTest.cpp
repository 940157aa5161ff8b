// The desktop game signing in to a local zest-server in a real window under Xvfb: the device's
// account is made, the cloud entry written, and the log says so; a game played with the mouse (X
// input through xdotool) is replayed by the server's own zest-verify and goes on the board. Skipped
// without Xvfb (or xdotool) or a build of the desktop game or the server.
#include <gtest/gtest.h>

#if defined(ZEST_DESKTOP_PATH) && defined(ZEST_SERVER_PATH)
#include <nlohmann/json.hpp>

#include "../common/StartedServer.hpp"
#include "VirtualDisplay.hpp"

using namespace zest::testing;

namespace {

/// The desktop game in a window under Xvfb, against a server that replays with the real zest-verify
/// and answers each post with its verdict, so each game logs one answer.
class DesktopOnline : public StartedServer {
protected:
    DesktopOnline() : StartedServer({"--verifier", ZEST_VERIFY_PATH, "--verify-wait-ms", "10000"}) {}
    void SetUp() override {
        if (!VirtualDisplay::get().ok()) GTEST_SKIP() << "no Xvfb here";
        StartedServer::SetUp();
    }
};

}  // namespace

TEST_F(DesktopOnline, TheDesktopGameSignsInAgainstALocalServer) {
    std::filesystem::create_directories(dir.file("home"));
    std::string cmd = "env DISPLAY=" + VirtualDisplay::get().name() + " XDG_DATA_HOME='" + dir.file("home") +
                      "' SDL_AUDIODRIVER=dummy '" + ZEST_DESKTOP_PATH + "' --server " + server.url() +
                      " --quit-after 6 > /dev/null 2> '" + dir.file("log.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("log.txt");
    std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("Google play sign in success"), std::string::npos) << log;
    std::vector<std::string> names = server.displayNames();
    ASSERT_EQ(names.size(), 1u) << log;
    EXPECT_NE(log.find("The cloud entry users/" + names[0] + " was written"), std::string::npos) << log;
    EXPECT_EQ(server.cloudVersions(), std::vector<std::string>{"users/" + names[0] + "=1"});
    // The device's secret is in the game's store and never in its log.
    auto store = nlohmann::json::parse(dir.read("home/Zest/Zest/store.json"), nullptr, false);
    ASSERT_TRUE(store.is_object() && store.contains("online.deviceSecret")) << store.dump();
    std::string secret = store["online.deviceSecret"].get<std::string>();
    ASSERT_GE(secret.size(), 32u);
    EXPECT_EQ(log.find(secret), std::string::npos);
}

// Games given by the mouse in the window, as a player's: the start fruit and a mode fruit cut, then
// strokes across the screen until the game ends; home, the interstitial closed, and a second game
// from the start screen built again. The server replays both with the real zest-verify.
TEST_F(DesktopOnline, GamesPlayedWithTheMouseAreReplayedByTheServerAndRanked) {
    if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "no xdotool here";
    std::filesystem::create_directories(dir.file("home"));
    // Strokes at 60 moves a second through the rows where the fruits fly (the window is 1280×720 at
    // the screen's top left; the start fruit sits just below the middle, the mode fruits rise above
    // it), until the game has posted its score.
    dir.write("play.sh", R"sh(set -u
stroke() { xdotool mousemove "$1" "$2" mousedown 1
  for i in $(seq 1 12); do xdotool mousemove $(( $1 + ($3 - $1) * i / 12 )) $(( $2 + ($4 - $2) * i / 12 )); sleep 0.016; done
  xdotool mouseup 1; }
click() { xdotool mousemove "$1" "$2" mousedown 1; sleep 0.05; xdotool mouseup 1; }
posts() { grep -c "The status for posting the score" "$1"; }
play() {
  for n in $(seq 1 240); do
    [ "$(posts "$1")" -ge "$2" ] && return 0
    case $(( n % 4 )) in 0) stroke 200 396 1080 396;; 1) stroke 1080 300 200 300;; 2) stroke 200 200 1080 220;; 3) stroke 1080 480 200 460;; esac
    sleep 0.3
  done
  return 1; }
sleep 4
play "$1" 1 || exit 1
# Home from the game-over screen; going home shows the interstitial loaded during the game: its
# card's Close button, as a player closes it.
sleep 3; click 767 580; sleep 2; click 640 440; sleep 1
play "$1" 2
)sh");
    const std::string log = dir.file("log.txt");
    std::string game = "env DISPLAY=" + VirtualDisplay::get().name() + " XDG_DATA_HOME='" + dir.file("home") +
                       "' SDL_AUDIODRIVER=dummy '" + ZEST_DESKTOP_PATH + "' --server " + server.url() +
                       " --size 1280x720 --quit-after 400 > /dev/null 2> '" + log + "' & echo $! > '" +
                       dir.file("game.pid") + "'";
    ASSERT_EQ(std::system(game.c_str()), 0);
    std::string play = "env DISPLAY=" + VirtualDisplay::get().name() + " bash '" + dir.file("play.sh") + "' '" + log + "'";
    const int played = std::system(play.c_str());
    std::system("sleep 1");
    std::system(("kill " + dir.read("game.pid") + " 2> /dev/null").c_str());  // the game is done with
    const std::string text = dir.read("log.txt");
    ASSERT_EQ(played, 0) << "the two games did not post their scores:\n" << text;
    EXPECT_EQ(text.find("The status for posting the score is = False"), std::string::npos) << text;
    EXPECT_EQ(text.find("The score was refused"), std::string::npos) << text;
    // Between the two games the player went home (which shows the interstitial loaded meanwhile), so
    // the second game's recording starts at the start screen built again.
    const size_t first = text.find("The status for posting the score");
    const size_t home = text.find("INER AD DISPLAYED", first);
    EXPECT_LT(home, text.find("The status for posting the score", first + 1)) << text;
    // The posts the server replayed, and the board's entries with their kept recordings.
    EXPECT_EQ(server.column("SELECT state || ' ' || IFNULL(reason, '') FROM score_posts ORDER BY created_at_ms"),
              (std::vector<std::string>{"accepted ", "accepted "}));
    std::vector<std::string> entries = server.column(
        "SELECT e.board || ' ' || e.score FROM board_entries e JOIN recordings r ON r.id = e.recording_id "
        "WHERE e.period = 'all' ORDER BY e.board");
    std::vector<std::string> best = server.column(
        "SELECT board || ' ' || MAX(score) FROM score_posts GROUP BY board ORDER BY board");
    EXPECT_EQ(entries, best);
}
#endif
