// A new device, same player, against a real zest-server: device A asks for a recovery code in the
// settings, device B types the name and the code on the restore screen and gets A's record; the
// code does not work twice, a wrong one is refused, and a device whose record has been played never
// takes a cloud entry.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include <cctype>
#include <regex>

#include "OnlineRun.hpp"
#include "../common/StartedServer.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

namespace {

const std::string kPanel = "Canvas/RestoreUI/RestorePanel";
const std::string kKeys = kPanel + "/Keys/";

std::string uiText(OnlineRun& run, const std::string& path) {
    json ui = run.state()["ui"];
    return ui.contains(path) && ui[path].contains("text") ? ui[path]["text"].get<std::string>() : "";
}

bool shown(OnlineRun& run, const std::string& path) { return run.state()["ui"].contains(path); }

/// Types `text` into the field `field` ("NameField", "CodeField") with the screen's keys.
void typeIn(OnlineRun& run, const std::string& field, const std::string& text) {
    run.send(R"({"cmd":"press","path":")" + kPanel + "/" + field + R"("})");
    for (char c : text) {
        bool letter = std::isalpha(static_cast<unsigned char>(c));
        bool lower = uiText(run, kKeys + "Shift/Label") == "ABC";  // the letters are lower case
        if (letter && lower != bool(std::islower(static_cast<unsigned char>(c))))
            run.send(R"({"cmd":"press","path":")" + kKeys + R"(Shift"})");
        std::string key = c == ' ' ? "Space" : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        run.send(R"({"cmd":"press","path":")" + kKeys + key + R"("})");
    }
}

/// On the restore screen of `run`: types the name (unless "") and the code, presses Restore and waits
/// for the outcome: "restored" when the screen closed, else its status line.
std::string restoreWith(OnlineRun& run, const std::string& name, const std::string& code) {
    if (!name.empty()) typeIn(run, "NameField", name);
    typeIn(run, "CodeField", code);
    EXPECT_EQ(uiText(run, kPanel + "/CodeField/Value"), code);
    run.send(R"({"cmd":"press","path":")" + kKeys + R"(RestoreButton"})");
    auto status = [&] { return uiText(run, kPanel + "/Status"); };
    run.until([&] { return !shown(run, kPanel) || (status() != "Restoring ..." && !status().empty()); }, 20);
    return shown(run, kPanel) ? status() : "restored";
}

/// A record that has been played: 900 coins, a best score, a blade bought.
const std::string kPlayed =
    R"({"userName":"","userId":"","randomUserId":"","noOfFruitsCut":120,"bestClassicScore":42,"bestArcadeScore":7,)"
    R"("coins":900,"selectedBladeIndex":0,"selectedBladeName":"","dataTimeStamp":0,"selectedBackgroundIndex":0,)"
    R"("selectedBackgroundName":"","unlockedBgIndexes":[0],"unlockedBladeIndexes":[0,2]})";

/// A server for a few devices from one address.
class Restore : public StartedServer {
protected:
    Restore() : StartedServer({"--sign-in-rate", "0"}) {}
};

/// Device A, whose record has been played (`kPlayed`), signs in as Ann and asks for a recovery code
/// in the settings: the code its popup shows (never in a log line), or "" with the fault reported.
std::string askForCode(TempDir& dir, ZestServer& server) {
    dir.write("a.json", json{{"saveData", kPlayed}}.dump());
    OnlineRun a(dir, server.url(), R"({"playerName":"Ann"})", "a.json");
    if (!a.untilLogged(" was written")) {
        ADD_FAILURE() << "device A did not start";
        return "";
    }
    EXPECT_FALSE(shown(a, "Canvas/GameStartUI/RestoreButton")) << "a played record is offered no restore";
    a.send(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/SettingsButton"})");
    a.send(R"({"cmd":"press","path":"Canvas/SettingsUI/SettingsPanel/Account/RecoveryCode"})");
    if (!a.untilLogged("A recovery code was made for Ann and shown")) {
        ADD_FAILURE() << "no code was made";
        return "";
    }
    EXPECT_TRUE(a.untilLogged("The cloud entry users/Ann now holds the record of this device"));
    std::smatch m;
    std::string popup = uiText(a, "Canvas/PopUpLayer/PopUp/PopUpText");
    if (!std::regex_search(popup, m, std::regex("[0-9A-Z]{4}-[0-9A-Z]{4}-[0-9A-Z]{4}"))) {
        ADD_FAILURE() << "no code in the popup: " << popup;
        return "";
    }
    std::string code = m.str();
    for (const std::string& line : a.logs()) EXPECT_EQ(line.find(code), std::string::npos) << line;
    return code;
}

}  // namespace

TEST_F(Restore, ANewDeviceTakesThePlayerWithTheRecoveryCodeOnce) {
    // Device A has played; it signs in as Ann and asks for a code in the settings.
    std::string code = askForCode(dir, server);
    ASSERT_FALSE(code.empty());
    ASSERT_EQ(server.cloudVersions(), std::vector<std::string>{"users/Ann=2"});

    // Device B starts new: the start screen offers the restore; a wrong code is refused first.
    {
        OnlineRun b(dir, server.url(), "", "b.json");
        ASSERT_TRUE(b.untilLogged(" was written"));
        ASSERT_TRUE(b.until([&] { return shown(b, "Canvas/GameStartUI/RestoreButton"); }, 5));
        json before = b.state()["user"];
        b.send(R"({"cmd":"press","path":"Canvas/GameStartUI/RestoreButton"})");
        ASSERT_TRUE(shown(b, kPanel));
        std::string wrong = code.substr(0, 13) + (code.back() == '7' ? '8' : '7');
        EXPECT_EQ(uiText(b, kPanel + "/NameField/Value"), "");
        EXPECT_TRUE(shown(b, kPanel + "/NameField/Frame")) << "the keys go to the name first";
        EXPECT_EQ(restoreWith(b, "Ann", wrong), "The name or the recovery code is wrong");
        EXPECT_EQ(uiText(b, kPanel + "/NameField/Value"), "Ann");
        EXPECT_EQ(b.state()["user"], before) << "a refused restore leaves the record";
        for (int i = 0; i < 14; ++i) b.send(R"({"cmd":"press","path":")" + kKeys + R"(Delete"})");

        EXPECT_EQ(restoreWith(b, "", code), "restored");
        ASSERT_TRUE(b.untilLogged("The cloud entry of Ann is now the record on this device"));
        json user = b.state()["user"];
        for (const char* field : {"coins", "bestClassicScore", "bestArcadeScore", "noOfFruitsCut", "unlockedBladeIndexes"})
            EXPECT_EQ(user[field], json::parse(kPlayed)[field]) << field;
        EXPECT_FALSE(shown(b, kPanel)) << "the screen closes; the popup says welcome back";
        EXPECT_EQ(uiText(b, "Canvas/PopUpLayer/PopUp/PopUpText"), "Welcome back! Your record is on this device now.");
        EXPECT_TRUE(inOrder(b.logs(), {"Restoring the player Ann on this device", "This device joined the account of Ann",
                                       "Google play sign in success", "User signed in successfully: Ann",
                                       "The cloud entry of Ann is now the record on this device"}));
        EXPECT_FALSE(b.sim->store().get("restoredPlayer")) << "nothing left to bring";
    }
    // B's next launch is Ann's: it reads her entry and keeps its own record, as every device does.
    {
        OnlineRun b(dir, server.url(), "", "b.json");
        ASSERT_TRUE(b.untilLogged("THE SNAP THAT WE GOT IS "));
        EXPECT_EQ(b.lines("User signed in successfully: Ann"), 1);
        EXPECT_EQ(b.cloudCalls("write"), 0);
    }
    // The code served once: device C is refused with it.
    {
        OnlineRun c(dir, server.url(), "", "c.json");
        ASSERT_TRUE(c.untilLogged(" was written"));
        c.send(R"({"cmd":"press","path":"Canvas/GameStartUI/RestoreButton"})");
        EXPECT_EQ(restoreWith(c, "Ann", code), "The name or the recovery code is wrong");
        EXPECT_EQ(c.state()["user"]["coins"], 400);
    }
}

TEST_F(Restore, ADeviceWhoseRecordHasBeenPlayedNeverTakesTheCloudEntry) {
    std::string code = askForCode(dir, server);
    ASSERT_FALSE(code.empty());
    // Device D has a record of its own (fewer coins): no offer, and the settings' restore refuses.
    json mine = json::parse(kPlayed);
    mine["coins"] = 55;
    dir.write("d.json", json{{"saveData", mine.dump()}}.dump());
    OnlineRun d(dir, server.url(), "", "d.json");
    ASSERT_TRUE(d.untilLogged(" was written"));
    EXPECT_FALSE(shown(d, "Canvas/GameStartUI/RestoreButton"));
    d.send(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/SettingsButton"})");
    d.send(R"({"cmd":"press","path":"Canvas/SettingsUI/SettingsPanel/Account/Restore"})");
    EXPECT_EQ(uiText(d, kPanel + "/Status"), "Restoring needs the game server and a new device without a record of its own.");
    EXPECT_EQ(restoreWith(d, "Ann", code), "Restoring needs the game server and a new device without a record of its own.");
    d.until([] { return false; }, 0.5);
    EXPECT_EQ(d.state()["user"]["coins"], 55) << "the local record stays the master copy";
    EXPECT_EQ(d.lines("This device joined the account"), 0) << "no restore was asked of the server";
}
#endif
