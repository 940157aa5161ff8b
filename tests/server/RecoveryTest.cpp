// Restoring an account on another device with its recovery code, on both engines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "ServerFixture.hpp"

namespace zest::testing {
namespace {

using namespace zest::server;
using nlohmann::json;

class Recovery : public EachEngine {
protected:
    std::string newCode(TestServer& s, const Player& p) {
        Reply r = s.post("/v1/recovery", "", bearer(p.session));
        EXPECT_EQ(r.status, 201) << r.body;
        return parsed(r).value("recoveryCode", "");
    }
    /// A restore from a new device whose id and secret are made from `tag`.
    Reply restore(TestServer& s, const std::string& name, const std::string& code, const std::string& tag) {
        json req = {{"displayName", name},
                    {"recoveryCode", code},
                    {"deviceId", "restored-device-" + tag},
                    {"secret", "secret-of-restored-device-" + tag + "-0123456789"}};
        return s.post("/v1/accounts/restore", req.dump());
    }
    Reply signIn(TestServer& s, const std::string& tag) {
        return s.post("/v1/sessions", json{{"deviceId", "restored-device-" + tag},
                                           {"secret", "secret-of-restored-device-" + tag + "-0123456789"}}
                                          .dump());
    }
};

const std::string kWrong = R"({"error":"the display name or the recovery code is wrong"})";

TEST_P(Recovery, ANewDeviceJoinsTheAccountOnceAndReadsItsEntry) {
    Player ann = signUp(*server, "Ann");
    authenticate(*server, ann);
    ASSERT_EQ(server->put("/v1/cloud/users/Ann", R"({"coins":900})", bearer(ann.authSession)).status, 201);

    EXPECT_EQ(server->post("/v1/recovery", "").status, 401);  // only inside a game session
    EXPECT_EQ(server->post("/v1/recovery", "", bearer(ann.authSession)).status, 401);
    std::string code = newCode(*server, ann);
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}")))
        << code;

    // Typed as a player might: lower case, spaces for the dashes.
    std::string typed = code;
    for (char& c : typed) c = c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Reply r = restore(*server, "Ann", typed, "b");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(parsed(r)["userId"], ann.userId);
    EXPECT_EQ(parsed(r)["displayName"], "Ann");

    r = signIn(*server, "b");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(parsed(r)["userId"], ann.userId);
    Reply auth = server->post("/v1/auth", json{{"serverAuthCode", parsed(r)["serverAuthCode"]}}.dump());
    ASSERT_EQ(auth.status, 200) << auth.body;
    r = server->get("/v1/cloud/users/Ann", bearer(parsed(auth)["authSession"]));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(parsed(r)["value"]["coins"], 900);

    // The code served once; the first device still signs in.
    r = restore(*server, "Ann", code, "c");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body, kWrong);
    EXPECT_EQ(signIn(*server, "c").status, 401);
    EXPECT_EQ(server->post("/v1/sessions", json{{"deviceId", ann.deviceId}, {"secret", ann.secret}}.dump()).status, 200);
    // A joined device cannot make a second account.
    EXPECT_EQ(server->post("/v1/accounts", json{{"deviceId", "restored-device-b"},
                                                {"secret", "secret-of-restored-device-b-0123456789"}}
                                               .dump())
                  .status,
              409);
}

TEST_P(Recovery, ANewCodeReplacesTheOld) {
    Player ann = signUp(*server, "Ann");
    std::string first = newCode(*server, ann), second = newCode(*server, ann);
    ASSERT_NE(first, second);
    EXPECT_EQ(restore(*server, "Ann", first, "b").status, 401);
    EXPECT_EQ(restore(*server, "Ann", second, "b").status, 200);
}

TEST_P(Recovery, AWrongCodeSaysNothingAboutTheName) {
    Player ann = signUp(*server, "Ann");
    signUp(*server, "Bea");  // has no code
    std::string code = newCode(*server, ann);
    std::string other = code.substr(0, code.size() - 1) + (code.back() == '7' ? '8' : '7');
    struct Case {
        const char* name;
        std::string code;
    } cases[] = {{"Ann", other}, {"Nobody", code}, {"Bea", code}, {"", code}};
    for (const Case& c : cases) {
        Reply r = restore(*server, c.name, c.code, "x");
        EXPECT_EQ(r.status, 401) << c.name;
        EXPECT_EQ(r.body, kWrong) << c.name;
    }
    // Not a code at all, and a device that has an account already: the code is not used up.
    EXPECT_EQ(restore(*server, "Ann", "ABCD-EFGH", "x").status, 400);
    EXPECT_EQ(restore(*server, "Ann", "ABCD-EFGH-JKMN-PQRS", "x").status, 400);
    json taken = {{"displayName", "Ann"}, {"recoveryCode", code}, {"deviceId", ann.deviceId}, {"secret", ann.secret}};
    EXPECT_EQ(server->post("/v1/accounts/restore", taken.dump()).status, 409);
    EXPECT_EQ(restore(*server, "Ann", code, "x").status, 200);
}

TEST_P(Recovery, TriesAreLimitedPerNameWhetherItExistsOrNot) {
    auto limited = start([](GameServerOptions& o) { o.api.restoresPerHour = 10; });  // bursts of 5, then one in 6 min
    Player ann = signUp(*limited, "Ann");
    std::string code = newCode(*limited, ann);
    for (const char* name : {"Ann", "Nobody"}) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(restore(*limited, name, "0000-0000-0000", "x").status, 401) << name << i;
        Reply r = restore(*limited, name, code, "x");
        EXPECT_EQ(r.status, 429) << name;
        EXPECT_NEAR(std::atoi(r.header("retry-after").c_str()), 360, 1) << name;
    }
    limited->advance(361'000);
    EXPECT_EQ(restore(*limited, "Ann", code, "x").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, Recovery, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace zest::testing
