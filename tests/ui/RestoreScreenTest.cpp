// The restore screen through the simulator, without a game server: its own keys by touch, a real
// keyboard's typing, the arrows and Enter over its keys, the fields' limits and the back key.
#include <gtest/gtest.h>

#include "InterfaceSim.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

namespace {

// Drives the restore screen through the simulator's commands and reads the result from the `state`
// reply. Each test builds its own RestoreScreen, whose constructor leaves the screen open, then
// types, presses or sends keys and checks field texts, active paths and the keyboard's selection.
// Commands that change a selection or a text are followed by a frame or more where the next check
// depends on them.
const std::string kPanel = "Canvas/RestoreUI/RestorePanel";
const std::string kKeys = kPanel + "/Keys/";

// Opens the restore screen by way of the settings, so the settings panel lies under it, and it
// takes two back keys to clear both.
struct RestoreScreen : InterfaceSim {
    RestoreScreen() {
        seconds(1.5f);
        press("Canvas/GameStartUI/StartMenuOptions/SettingsButton");
        press("Canvas/SettingsUI/SettingsPanel/Account/Restore");
    }
    std::string name() { return text(kPanel + "/NameField/Value"); }
    std::string code() { return text(kPanel + "/CodeField/Value"); }
    void type(const std::string& t) {
        send({{"cmd", "type"}, {"text", t}});
        frames(1);
    }
    std::string focused() {
        // The reply is held in a named copy because `items()` only refers to it and must not
        // outlive it.
        const json u = ui();
        for (auto& [path, entry] : u.items())
            if (entry.value("focused", false)) return path;
        return "";
    }
};

}  // namespace

TEST(RestoreScreen, WithoutAServerTheStartScreenOffersNothingAndTheScreenSaysWhy) {
    RestoreScreen s;
    EXPECT_FALSE(s.shows("Canvas/GameStartUI/RestoreButton"));
    ASSERT_TRUE(s.shows(kPanel));
    const std::string why = "Restoring needs the game server and a new device without a record of its own.";
    EXPECT_EQ(s.text(kPanel + "/Status"), why);
    s.type("Ann");
    s.press(kPanel + "/CodeField");
    s.type("ABCD-EFGH-JKMN");
    s.press(kKeys + "RestoreButton");
    s.frames(2);
    EXPECT_EQ(s.text(kPanel + "/Status"), why);
    EXPECT_EQ(s.name(), "Ann") << "what was typed stays for another try";
}

TEST(RestoreScreen, TheScreensKeysAndARealKeyboardTypeIntoTheChosenField) {
    RestoreScreen s;
    EXPECT_TRUE(s.shows(kPanel + "/NameField/Frame")) << "the name takes the keys first";
    EXPECT_FALSE(s.shows(kPanel + "/CodeField/Frame"));
    // B comes out as a capital, Shift turns the letters to lower case, and E and A then add "ea".
    for (const char* key : {"B", "Shift", "E", "A", "Space", "7", "_"}) s.press(kKeys + key);
    EXPECT_EQ(s.name(), "Bea 7_");
    EXPECT_EQ(s.text(kKeys + "Shift/Label"), "ABC") << "the letters are lower case now";
    EXPECT_EQ(s.text(kKeys + "Q/Label"), "q");
    s.press(kKeys + "Delete");
    // Delete has left "Bea 7", and the two backspaces take the 7 and the space before the new text
    // goes in.
    s.type(std::string("\b\b") + "-Müller");  // a keyboard types as it gives, in any script
    EXPECT_EQ(s.name(), "Bea-Müller");
    // Six backspaces for the six letters of "Müller". The ü is two bytes in UTF-8, so deleting by
    // bytes would leave "Bea-M".
    s.type("\b\b\b\b\b\b");
    EXPECT_EQ(s.name(), "Bea-") << "Backspace takes whole characters";

    s.press(kPanel + "/CodeField");
    EXPECT_TRUE(s.shows(kPanel + "/CodeField/Frame"));
    // Of the 19 characters typed, the first 14 are kept.
    s.type("abcd-efgh-jkmn-pqrs");
    EXPECT_EQ(s.code(), "abcd-efgh-jkmn") << "a code is at most XXXX-XXXX-XXXX";
    EXPECT_EQ(s.name(), "Bea-");
}

TEST(RestoreScreen, TheArrowsAndEnterWorkTheKeysAndTheBackKeyCloses) {
    RestoreScreen s;
    s.press(kPanel + "/CodeField");
    auto key = [&](const char* k) {
        s.send({{"cmd", "key"}, {"key", k}});
        s.frames(1);
    };
    // Tab in reading order: the close button, the two fields, then the keys row by row.
    std::vector<std::string> order;
    // Pressing the code field selected nothing for the keyboard, so the first Tab starts at the
    // top.
    for (int i = 0; i < 4; ++i) {
        key("tab");
        order.push_back(s.focused());
    }
    EXPECT_EQ(order, (std::vector<std::string>{kPanel + "/CloseButton", kPanel + "/NameField", kPanel + "/CodeField",
                                                kKeys + "1"}));
    key("down");
    key("right");
    EXPECT_EQ(s.focused(), kKeys + "W");
    key("enter");
    key("down");
    key("enter");
    EXPECT_EQ(s.code(), "WS") << "W, then the key below it";
    EXPECT_EQ(s.focused(), kKeys + "S") << "Enter keeps the selection";

    // One back key closes just the screen in front.
    s.back();
    s.frames(1);
    EXPECT_FALSE(s.shows(kPanel));
    EXPECT_TRUE(s.shows("Canvas/SettingsUI/SettingsPanel")) << "the settings under it stay";
    s.back();
    s.frames(1);
    EXPECT_FALSE(s.shows("Canvas/SettingsUI/SettingsPanel"));
}
