/*
 * Builds a ServerCommand from the arguments, two environment variables and the number of cores the
 * process may use. Values are laid down in layers: the defaults of the structs, then the
 * environment and the cores, then the options from left to right, so a later source replaces an
 * earlier one. A leading subcommand is recognised first because it decides where the options begin
 * and whether --days is allowed. Checks that depend on the final values run after the loop. Every
 * complaint is a std::invalid_argument.
 */
#include "server/ServerOptions.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace zest::server {

namespace {

// Accepts the text only when it is used up to its end: "10x" stops at the x and "" does not parse,
// so both throw. The bounds themselves are allowed. Fractions pass too, and callers that cast to
// an integer drop them, so "--threads 2.7" gives 2. The message prints the bounds as whole
// numbers, so bounds with a fraction would be shown wrongly cut.
double number(const std::string& option, const std::string& text, double min, double max) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max)
        throw std::invalid_argument(option + " takes a number from " + std::to_string(static_cast<long long>(min)) + " to " +
                                    std::to_string(static_cast<long long>(max)) + ", not \"" + text + "\"");
    return v;
}

// Reads a token from a file so that it need not stand on the command line. Only the first line
// counts, and a trailing carriage return or spaces go, so a file saved with Windows line ends
// gives the same token. Leading spaces stay. An empty file gives an empty string, while one that
// cannot be opened throws.
std::string firstLineOf(const std::string& option, const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::invalid_argument(option + ": cannot read " + file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

// The defaults and limits named in this text are typed by hand and not taken from the option
// structs, so a changed default or a new option has to be entered here as well.
std::string serverHelp() {
    return R"(zest-server: the game's server (its API under /v1 and the web build at /, on one origin)

  zest-server [options]                 serve
  zest-server config list [--data DIR | --db URL]
  zest-server config set KEY VALUE [--data DIR | --db URL]
                                        VALUE true, false or a number is kept as that JSON value,
                                        anything else as a string
  zest-server report [--days N] [--data DIR | --db URL]
                                        daily players, games per mode, scores, event counts
  zest-server key init --key-file FILE [--data DIR | --db URL]
                                        makes the key file of a group of servers (mode 0600), with
                                        the key the database holds (tokens stay valid) or a new one

options:
  --host ADDR             address to listen on (default 127.0.0.1)
  --port N                port (default 8080; 0 picks a free one)
  --lan                   listen on every address (0.0.0.0) and print the machine's addresses
  --data DIR              directory of the SQLite database zest.db (default ./zest-data)
  --db URL                a PostgreSQL database instead, postgresql://user@host:port/name (keep the
                          password in ~/.pgpass or PGPASSWORD, not in the URL); also ZEST_DB.
                          A primary and its standby: postgresql://user@h1:5432,h2:5432/name?
                          target_session_attrs=read-write (after a failover, the one that writes)
  --db-read URL           a PostgreSQL standby of --db for the reads that may lag a moment
                          (leaderboards, configuration); the primary when it does not answer
  --site DIR              the web build to serve at / (default build/web/site)
  --key-file FILE         the key that signs session tokens, shared by every server of a group
                          (readable by its owner only; zest-server key init makes it); without
                          one the key is kept in the database
  --threads N             threads serving connections (default 8)
  --access-log            one JSON line per request on standard error (time, method, path without
                          the query, status, milliseconds, bytes, client address)
  --metrics-token-file FILE  the bearer token that opens /metrics (Prometheus' figures); without
                          one they are served only to direct connections from this machine
  --behind-proxy          count rate limits by the last X-Forwarded-For address (only behind a
                          proxy of yours that sets it)
  --admin-token-file FILE the operator token of /admin/report (also ZEST_ADMIN_TOKEN); without
                          one the page is off
  --rate N                /v1 requests a minute from one address (default 1200; 0: no limit)
  --account-rate N        requests a minute from one account (default 600; 0: no limit)
  --sign-in-rate N        account creations, sign-ins and recovery codes a minute from one
                          address (default 60; 0: no limit)
  --config-fetches N      configuration fetches a minute from one client before "throttled"
                          (default 10; 0: no limit)
  --event-batches N       event batches a minute from one client (default 30; 0: no limit)
  --restore-rate N        account restores an hour for one display name (default 10; 0: no limit)
  --session-minutes N     lifetime of a session token (default 60)
  --redis URL             a Redis rank cache, redis://[:password@]host:port[/db]; rebuilt from the
                          database whenever it is empty, and ranks stay right without it
  --verifier PROGRAM      the zest-verify that replays posted games (default: the one beside
                          zest-server)
  --verifiers N           zest-verify processes replaying at once (default 2, or 1 where the
                          server may use one core only: two replays would share it; 0: none
                          here, posts wait for another server sharing the database)
  --verify-timeout-ms N   the longest one replay may take (default 5000)
  --verify-wait-ms N      how long a score post waits for its replay before it answers "queued"
                          (default 30; a client may ask for up to 10 s with Prefer: wait=N)
  --verify-look-ms N      how often idle replayers and waiting posts look at the database for
                          the posts of other servers while no notices arrive (SQLite, or the
                          listening connection down; default 250)
  --verify-safety-look-ms N
                          the same while notices arrive, for what a lost one missed (default 3000)
  --verify-queue N        score posts waiting at most before new ones get 503 (default 1000)
  --verify-queue-per-player N
                          one player's score posts waiting at most before the next gets 429
                          (default 5)
  --help                  this text
)";
}

// Takes the arguments without the program name. An empty list is valid and gives the Serve command
// with its defaults.
ServerCommand parseServerCommand(const std::vector<std::string>& args) {
    ServerCommand cmd;
    auto& o = cmd.server;
    // The environment is read before the options, so --db and --admin-token-file replace what it
    // set.
    if (const char* db = std::getenv("ZEST_DB")) o.dbUrl = db;
    if (const char* token = std::getenv("ZEST_ADMIN_TOKEN")) o.api.adminToken = token;
    cpu_set_t cores;
    // Counts the cores this process is allowed to run on, which may be fewer than the machine has.
    // The minimum can only lower the default: with a default of 2, one core gives 1 and eight
    // cores still give 2. If the call fails the default stays. A later --verifiers replaces the
    // result and is not limited by the cores.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) o.verifier.processes = std::min(o.verifier.processes, CPU_COUNT(&cores));
    // Index of the first option after the subcommand: 0 when serving, 1 after "report", 2 after
    // "config list" or "key init", 4 after "config set KEY VALUE".
    size_t i = 0;
    // Remembers that --verifier was given, so that the default path is looked up only when it was
    // not.
    bool verifierGiven = false;
    // Subcommands count only as the first argument; after an option the same word ends up as an
    // unknown option.
    if (!args.empty() && args[0] == "config") {
        if (args.size() >= 2 && args[1] == "list") {
            cmd.kind = ServerCommand::Kind::ConfigList;
            i = 2;
        } else if (args.size() >= 4 && args[1] == "set") {
            cmd.kind = ServerCommand::Kind::ConfigSet;
            // Key and value are taken by position and as they stand, so a value may begin with
            // dashes without being read as an option.
            cmd.key = args[2];
            cmd.value = args[3];
            i = 4;
        } else {
            throw std::invalid_argument("config takes: list, or set KEY VALUE");
        }
    } else if (!args.empty() && args[0] == "key") {
        // Only the word "init" is checked here. The key file may follow anywhere among the
        // options, so its presence is checked after the loop.
        if (args.size() < 2 || args[1] != "init") throw std::invalid_argument("key takes: init --key-file FILE");
        cmd.kind = ServerCommand::Kind::KeyInit;
        i = 2;
    } else if (!args.empty() && args[0] == "report") {
        cmd.kind = ServerCommand::Kind::Report;
        i = 1;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Hands out the next argument and moves i onto it, so the loop's own ++i then steps past
        // it: with "--port" at 3 it returns argument 4 and the loop goes on at 5. Call it once per
        // option, since a second call would swallow another argument. The next word is taken
        // whatever it looks like, so "--rate -5" gets the range message and not "unknown option".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        // Help only changes the kind and does not end the loop, so a wrong argument after it still
        // throws. In the chain below, --lan and --host write the same host field and the later one
        // wins, though the lan flag stays set. --session-minutes is checked in minutes, at most
        // 43200 or 30 days, and stored in seconds: 90 becomes 5400. --days is accepted only while
        // the kind is Report; with another command it falls through to the unknown option.
        if (a == "--help" || a == "-h") cmd.kind = ServerCommand::Kind::Help;
        else if (a == "--host") o.http.host = value();
        else if (a == "--port") o.http.port = static_cast<uint16_t>(number(a, value(), 0, 65535));
        else if (a == "--lan") cmd.lan = true, o.http.host = "0.0.0.0";
        else if (a == "--data") o.dataDir = value();
        else if (a == "--db") o.dbUrl = value();
        else if (a == "--db-read") o.dbReadUrl = value();
        else if (a == "--site") o.site = value();
        else if (a == "--key-file") o.keyFile = value();
        else if (a == "--threads") o.http.threads = static_cast<int>(number(a, value(), 1, 256));
        else if (a == "--access-log") o.accessLog = true;
        else if (a == "--behind-proxy") o.http.trustForwardedFor = true;
        else if (a == "--admin-token-file") o.api.adminToken = firstLineOf(a, value());
        else if (a == "--metrics-token-file") o.metricsToken = firstLineOf(a, value());
        else if (a == "--rate") o.api.addressPerMinute = number(a, value(), 0, 1e9);
        else if (a == "--account-rate") o.api.accountPerMinute = number(a, value(), 0, 1e9);
        else if (a == "--sign-in-rate") o.api.signInsPerMinute = number(a, value(), 0, 1e9);
        else if (a == "--config-fetches") o.api.configPerMinute = number(a, value(), 0, 1e9);
        else if (a == "--event-batches") o.api.eventBatchesPerMinute = number(a, value(), 0, 1e9);
        else if (a == "--restore-rate") o.api.restoresPerHour = number(a, value(), 0, 1e9);
        else if (a == "--session-minutes") o.api.sessionSeconds = static_cast<int64_t>(number(a, value(), 1, 60 * 24 * 30)) * 60;
        else if (a == "--redis") o.redisUrl = value();
        else if (a == "--verifier") o.verifier.program = value(), verifierGiven = true;
        else if (a == "--verifiers") o.verifier.processes = static_cast<int>(number(a, value(), 0, 64));
        else if (a == "--verify-timeout-ms") o.verifier.jobTimeoutMs = static_cast<int64_t>(number(a, value(), 10, 600000));
        else if (a == "--verify-wait-ms") o.verifier.answerWaitMs = static_cast<int64_t>(number(a, value(), 0, 60000));
        else if (a == "--verify-look-ms") o.verifier.lookMs = static_cast<int64_t>(number(a, value(), 10, 60000));
        else if (a == "--verify-safety-look-ms") o.verifier.safetyLookMs = static_cast<int64_t>(number(a, value(), 100, 600000));
        else if (a == "--verify-queue") o.verifier.maxWaiting = static_cast<int64_t>(number(a, value(), 1, 1e7));
        else if (a == "--verify-queue-per-player") o.verifier.maxWaitingPerPlayer = static_cast<int64_t>(number(a, value(), 1, 1e6));
        else if (a == "--days" && cmd.kind == ServerCommand::Kind::Report) cmd.days = static_cast<int>(number(a, value(), 1, 366));
        else throw std::invalid_argument("unknown option " + a + " (zest-server --help lists them)");
    }
    // Tests the final kind, so "key init --help" passes without a key file.
    if (cmd.kind == ServerCommand::Kind::KeyInit && o.keyFile.empty()) throw std::invalid_argument("key init needs --key-file FILE");
    // An empty token means none was set and skips the length check. The length is that of the
    // trimmed first line.
    if (!o.metricsToken.empty() && o.metricsToken.size() < 16)
        throw std::invalid_argument("the metrics token must be at least 16 characters");
    // Runs after the loop so that the lookup is left out when the program was named.
    if (!verifierGiven) o.verifier.program = verifierBesideProgram();
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // rest of the URL is not examined here.
    if (!o.redisUrl.empty() && o.redisUrl.rfind("redis://", 0) != 0)
        throw std::invalid_argument("--redis takes a redis://host:port URL");
    // Placed after the loop so that one check covers the token from ZEST_ADMIN_TOKEN and the one
    // from the file.
    if (!o.api.adminToken.empty() && o.api.adminToken.size() < 16)
        throw std::invalid_argument("the operator token must be at least 16 characters");
    return cmd;
}

}  // namespace zest::server
