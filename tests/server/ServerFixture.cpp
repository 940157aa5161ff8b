#include "ServerFixture.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>

#include "../common/Loopback.hpp"
#include "server/Database.hpp"

namespace zest::testing {

using namespace zest::server;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// [SECTION] PostgreSQL

namespace {

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

class Postgres {
public:
    static Postgres& instance() {
        static Postgres pg;
        return pg;
    }
    const std::string& why() const { return why_; }
    std::string url(const std::string& db) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + db;
    }
    bool running() const { return running_; }

    ~Postgres() {
        if (running_) std::system((as_ + bin_ + "/pg_ctl -D " + shellQuoted(data_) + " -m immediate -w stop >/dev/null 2>&1").c_str());
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

private:
    Postgres() {
        for (const char* b : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/17/bin"})
            if (std::filesystem::exists(std::string(b) + "/initdb")) {
                bin_ = b;
                break;
            }
        if (bin_.empty()) {
            why_ = "PostgreSQL is not installed (postgresql-15; scripts/install-deps installs it)";
            return;
        }
        // PostgreSQL refuses to run as root: the cluster belongs to the postgres user then.
        bool root = ::geteuid() == 0;
        if (root) {
            if (!getpwnam("postgres")) {
                why_ = "running as root and there is no postgres user";
                return;
            }
            as_ = "runuser -u postgres -- ";
        }
        std::random_device rd;
        dir_ = (std::filesystem::temp_directory_path() / ("zest-pg-" + std::to_string(rd()))).string();
        data_ = dir_ + "/data";
        std::filesystem::create_directories(dir_);
        if (root) std::system(("chown postgres " + shellQuoted(dir_)).c_str());
        std::string init = as_ + bin_ + "/initdb -D " + shellQuoted(data_) + " -U postgres -A trust --no-sync -E UTF8 >" + shellQuoted(dir_ + "/initdb.log") + " 2>&1";
        if (std::system(init.c_str()) != 0) {
            why_ = "initdb failed: see " + dir_ + "/initdb.log";
            dir_.clear();
            return;
        }
        port_ = freeLoopbackPort();
        std::string opts = "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
        std::string start = as_ + bin_ + "/pg_ctl -D " + shellQuoted(data_) + " -o " + shellQuoted(opts) + " -l " + shellQuoted(dir_ + "/server.log") + " -w start >/dev/null 2>&1";
        if (std::system(start.c_str()) != 0) {
            why_ = "pg_ctl start failed: see " + dir_ + "/server.log";
            return;
        }
        running_ = true;
    }

    std::string bin_, as_, dir_, data_, why_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace

std::string freshPostgresDatabase(std::string& why) {
    static std::mutex mutex;
    static int counter = 0;
    std::lock_guard lock(mutex);
    auto& pg = Postgres::instance();
    if (!pg.running()) {
        why = pg.why();
        return {};
    }
    std::string name = "zest_test_" + std::to_string(++counter);
    auto admin = Database::open(pg.url("postgres"), "", 1);
    admin->read([&](SqlConnection& c) { c.script("CREATE DATABASE " + name); });
    return pg.url(name);
}

// [SECTION] HTTP client

std::string Reply::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
}

Reply call(uint16_t port, const std::string& method, const std::string& target, const std::string& body,
           const std::map<std::string, std::string>& headers) {
    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    req.set(http::field::host, "127.0.0.1");
    for (auto& [k, v] : headers) req.set(k, v);
    if (!body.empty() || method == "POST" || method == "PUT") {
        if (!req.count(http::field::content_type)) req.set(http::field::content_type, "application/json");
        req.body() = body;
        req.prepare_payload();
    }
    req.keep_alive(false);
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    if (method == "HEAD") parser.skip(true);
    http::read(stream, buffer, parser);
    auto& res = parser.get();
    Reply out;
    out.status = static_cast<int>(res.result_int());
    for (auto& f : res) {
        std::string name(f.name_string());
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.headers[name] = std::string(f.value());
    }
    out.body = res.body();
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return out;
}

// [SECTION] Servers and players

TestServer::TestServer(const std::string& engine, const std::function<void(GameServerOptions&)>& tune) {
    options_.http.host = "127.0.0.1";
    options_.http.port = 0;
    options_.http.threads = 4;
    options_.dataDir = dir_.file("data");
    options_.site = dir_.file("site");
    if (engine == "postgresql") {
        options_.dbUrl = freshPostgresDatabase(why_);
        if (options_.dbUrl.empty()) return;
    }
    options_.api.signInsPerMinute = 0;  // the tests make many accounts; the limit has its own test
    // The clock stands still unless the test moves it, so a slow machine changes no outcome.
    auto offset = offsetHolder_;
    using namespace std::chrono;
    int64_t startMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    options_.api.clock = [offset, startMs] { return startMs + offset->load(); };
    if (tune) tune(options_);
    server_ = std::make_unique<GameServer>(options_);
    port_ = server_->start();
}

TestServer::~TestServer() {
    if (server_) server_->stop();
}

std::map<std::string, std::string> bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

Player signUp(TestServer& s, const std::string& displayName) {
    static std::atomic<int> n{0};
    Player p;
    p.deviceId = "device-" + std::to_string(++n) + "-" + std::to_string(::getpid()) + "-abcdefgh";
    p.secret = "secret-of-" + p.deviceId + "-0123456789abcdef";
    nlohmann::json req = {{"deviceId", p.deviceId}, {"secret", p.secret}};
    if (!displayName.empty()) req["displayName"] = displayName;
    Reply r = s.post("/v1/accounts", req.dump());
    EXPECT_EQ(r.status, 201) << r.body;
    auto account = nlohmann::json::parse(r.body, nullptr, false);
    p.userId = account.value("userId", "");
    p.displayName = account.value("displayName", "");
    r = s.post("/v1/sessions", nlohmann::json{{"deviceId", p.deviceId}, {"secret", p.secret}}.dump());
    EXPECT_EQ(r.status, 200) << r.body;
    auto session = nlohmann::json::parse(r.body, nullptr, false);
    p.session = session.value("session", "");
    p.code = session.value("serverAuthCode", "");
    return p;
}

void authenticate(TestServer& s, Player& p) {
    Reply r = s.post("/v1/auth", nlohmann::json{{"serverAuthCode", p.code}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    p.authSession = nlohmann::json::parse(r.body).value("authSession", "");
}

// [SECTION] Tests on each engine

std::unique_ptr<TestServer> EachEngine::start(const std::function<void(GameServerOptions&)>& tune) {
    auto s = std::make_unique<TestServer>(GetParam(), [&](GameServerOptions& o) {
        configure(o);
        if (tune) tune(o);
    });
    if (s->ready()) return s;
    why_ = s->skipReason();
    return nullptr;
}

void EachEngine::SetUp() {
    server = start();
    if (!server) GTEST_SKIP() << why_;
}

}  // namespace zest::testing
