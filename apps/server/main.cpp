// zest-server: serves the game's API and its web build until SIGTERM or SIGINT; also the
// operator's `config` and `report` commands.
#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "server/Crypto.hpp"
#include "server/Database.hpp"
#include "server/GameServer.hpp"
#include "server/GameStore.hpp"
#include "server/KeyFile.hpp"
#include "server/Log.hpp"
#include "server/ReportView.hpp"
#include "server/ServerOptions.hpp"

using namespace zest::server;

namespace {

// Wall-clock time since 1970 in milliseconds; the config command divides it down to seconds.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Extra help for the operator, so a failed lookup just prints nothing.
void printLanAddresses(uint16_t port) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address, and the cast below holds for IPv4 entries alone.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        // Loopback addresses reach this machine only, so they are no use to others on the network.
        if (std::string(text).rfind("127.", 0) == 0) continue;
        std::printf("  on your network: http://%s:%u/\n", text, port);
    }
    freeifaddrs(list);
}

// Runs one command against the database and returns; failures are thrown and become exit code 1 in
// main().
int runOperatorCommand(const ServerCommand& cmd) {
    if (!Crypto::init()) throw std::runtime_error("libsodium cannot start");
    auto db = Database::open(cmd.server.dbUrl, cmd.server.dataDir, 1);
    GameStore store(*db);
    store.migrate(false);  // only a serving server makes a key in the database
    if (cmd.kind == ServerCommand::Kind::KeyInit) {
        // The database's key, when a server made one, so the tokens it handed out stay valid.
        auto stored = store.storedSessionKey();
        writeKeyFile(cmd.server.keyFile, stored ? *stored : Crypto::randomText(32));
        std::printf("the session key is in %s (%s)\n", cmd.server.keyFile.c_str(),
                    stored ? "the key the database held" : "a new key");
    } else if (cmd.kind == ServerCommand::Kind::ConfigSet) {
        // true, false and numbers are JSON values; anything else is kept as a string.
        auto parsed = nlohmann::json::parse(cmd.value, nullptr, false);
        // So 12 is stored as the number 12, while hello, null and [1] become JSON strings: the
        // last two parse, but are neither boolean nor number.
        bool scalar = !parsed.is_discarded() && (parsed.is_boolean() || parsed.is_number());
        std::string json = scalar ? parsed.dump() : nlohmann::json(cmd.value).dump();
        // Checked before the write, so a refused key leaves the config unchanged.
        if (cmd.key.empty() || cmd.key.size() > 128) throw std::invalid_argument("a key is 1 to 128 bytes");
        store.setConfig(cmd.key, json, nowMs() / 1000);
        std::printf("%s = %s\n", cmd.key.c_str(), json.c_str());
    } else if (cmd.kind == ServerCommand::Kind::ConfigList) {
        // The values print as the JSON text they are stored as, so strings show their quotes.
        for (auto& [key, value] : store.config()) std::printf("%s = %s\n", key.c_str(), value.c_str());
    } else {
        // Takes whatever kind is not named above, so a new command needs its own branch before
        // this one.
        std::fputs(reportTable(store.report(cmd.days, nowMs())).c_str(), stdout);
    }
    return 0;
}

}  // namespace

// Exit codes: 2 for arguments that cannot be read, 1 for a failure while running, 0 otherwise.
int main(int argc, char** argv) {
    ServerCommand cmd;
    try {
        cmd = parseServerCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zest-server: %s\n", e.what());
        return 2;
    }
    if (cmd.kind == ServerCommand::Kind::Help) {
        std::fputs(serverHelp().c_str(), stdout);
        return 0;
    }
    try {
        // Branches off before the signal setup, so Ctrl+C still ends an operator command in the
        // default way.
        if (cmd.kind != ServerCommand::Kind::Serve) return runOperatorCommand(cmd);

        // SIGTERM and SIGINT are taken by this thread alone, with sigwait, once serving.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        // Must come before the server starts: new threads inherit this mask, and a thread without
        // it could take the signal and end the process at once.
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // Writing to a connection the client has closed then gives an error instead of killing the
        // process.
        signal(SIGPIPE, SIG_IGN);

        GameServer server(cmd.server);
        uint16_t port = server.start();
        std::string host = cmd.server.http.host == "0.0.0.0" ? "localhost" : cmd.server.http.host;
        std::printf("Zest is served at http://%s:%u/\n", host.c_str(), port);
        if (cmd.lan) printLanAddresses(port);
        // Into a pipe or file stdout is buffered, and the wait below would hold these lines back
        // until exit.
        std::fflush(stdout);
        log(std::string("serving on ") + cmd.server.http.host + ":" + std::to_string(port) + " with " + server.engine());
        int sig = 0;
        // Sleeps here while the server works. A signal that arrived during startup is still
        // pending, as it was blocked, and ends the wait at once.
        sigwait(&stopSignals, &sig);
        log(std::string("stopping (") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") + "): finishing the requests in flight");
        server.stop();
        log("stopped");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zest-server: %s\n", e.what());
        return 1;
    }
}
