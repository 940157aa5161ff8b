// The real program: --help, a refused option, and SIGTERM finishing a request in flight.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ServerFixture.hpp"

// Checks the built server program from the outside: by its exit status, what it prints and what it
// answers on a socket. The tests of options and of `config` run it through a shell with
// `runCapture` and wait for it to end. The signal test spawns it directly, since it needs the
// process id, and its order matters: learn the port from the first line printed, send part of a
// request, signal, send the rest, read the answer, then collect the child.
extern char** environ;

namespace zest::server::test {
namespace {

using tcp = boost::asio::ip::tcp;

// `status` receives the raw wait status of `pclose`, not the exit code. It is 0 for a normal exit
// with code 0, but any other code has to be taken out with WEXITSTATUS. The added redirection puts
// error messages into the returned text too.
std::string runCapture(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

TEST(Program, HelpListsEveryOptionAndBadOptionsAreRefused) {
    int status = 0;
    std::string help = runCapture(std::string(ZEST_SERVER_PATH) + " --help", status);
    EXPECT_EQ(status, 0);
    for (const char* option : {"--host", "--port", "--data", "--db", "--site", "config set", "config list", "report", "--admin-token-file"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    std::string bad = runCapture(std::string(ZEST_SERVER_PATH) + " --port 99999", status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(bad.find("--port takes a number from 0 to 65535"), std::string::npos) << bad;
}

TEST(Program, ConfigSetAndListKeepJsonValues) {
    TempDir dir;
    // The spaces at the ends of these pieces belong to the command line: together they give
    // "PROGRAM config set useAdMob true --data DIR". Each command is a process of its own, so a
    // value reaches `list` only through the data directory.
    std::string program = std::string(ZEST_SERVER_PATH) + " config ", data = " --data " + dir.path.string();
    int status = 0;
    runCapture(program + "set useAdMob true" + data, status);
    ASSERT_EQ(status, 0);
    runCapture(program + "set ADMOB_BANNER unit-b" + data, status);
    std::string list = runCapture(program + "list" + data, status);
    // `true` reads as JSON and is listed bare as a boolean; unit-b is not JSON and is listed as a
    // quoted string.
    EXPECT_NE(list.find("useAdMob = true\n"), std::string::npos) << list;
    EXPECT_NE(list.find("ADMOB_BANNER = \"unit-b\"\n"), std::string::npos) << list;
}

TEST(Program, SigtermFinishesTheRequestInFlight) {
    TempDir dir;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string data = (dir.path / "data").string(), site = (dir.path / "site").string();
    // Port 0 lets the system pick a free port, so the real one is known only from the line the
    // server prints.
    const char* argv[] = {ZEST_SERVER_PATH, "--port", "0", "--data", data.c_str(), "--site", site.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ZEST_SERVER_PATH, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    // The parent has to drop its copy of the write end: if the child died before printing, the
    // read below would otherwise never see the end of the pipe and would block.
    close(out[1]);
    // "Zest is served at http://127.0.0.1:PORT/"
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // The last colon is the one before the port, as "http:" has one too; `stoi` then stops at the
    // slash, so ":8123/" gives 8123.
    auto colon = line.rfind(':');
    ASSERT_NE(colon, std::string::npos) << line;
    uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));

    boost::asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    const std::string body = R"({"client":"install-stop-1234","events":[{"name":"GamePause"}]})";
    std::string head = "POST /v1/events HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    // The header announces the whole body but ten bytes of it follow, so the request is still
    // incomplete when the signal arrives.
    boost::asio::write(socket, boost::asio::buffer(head + body.substr(0, 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(pid, SIGTERM);
    // This pause lets the server act on the signal while the rest of the body is still missing;
    // the one before it let the first part arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    boost::asio::write(socket, boost::asio::buffer(body.substr(10)));
    std::string answer;
    boost::system::error_code ec;
    char buf[1024];
    // Reads until an error comes with no bytes, which is the end of the stream, so the loop
    // depends on the server closing the connection after its answer.
    for (size_t n; (n = socket.read_some(boost::asio::buffer(buf), ec)) > 0 || !ec;) answer.append(buf, n);
    EXPECT_EQ(answer.rfind("HTTP/1.1 202", 0), 0u) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True only if the program ended by itself; a process killed by SIGTERM's default action would
    // fail here.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zest::server::test
