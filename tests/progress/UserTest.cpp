// The player record's saved form: exact text, key order, the save stamp, and reading over a record.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../common/Records.hpp"
#include "progress/User.hpp"

using namespace zest;
using zest::testing::kBrandNewRecord;

namespace {

constexpr int64_t k2024Micros = 1704067200LL * 1000000;  // 2024-01-01 00:00:00 UTC

/// Runs with TZ set to `zone` and puts the old value back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
private:
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace

TEST(User, BrandNewRecordAsFirstSavedIsTheExactLine) {
    User u;
    u.localAddUser();
    u.dataTimeStamp = User::localSaveStamp(k2024Micros);
    EXPECT_EQ(u.toJson(), kBrandNewRecord);
}

TEST(User, LocalAddUserAddsIndexZeroOnlyWhenMissing) {
    User u;
    u.unlockedBgIndexes = {2};
    u.localAddUser();
    u.localAddUser();
    EXPECT_EQ(u.unlockedBladeIndexes, (std::vector<int>{0}));
    EXPECT_EQ(u.unlockedBgIndexes, (std::vector<int>{2, 0}));
}

TEST(User, OnlyARecordThatPlayHasNotMarkedIsUntouched) {
    User fresh;
    fresh.localAddUser();
    fresh.dataTimeStamp = User::localSaveStamp(k2024Micros);  // saved, never played
    fresh.userName = "Player-1a2b3c";
    EXPECT_TRUE(fresh.untouched());
    struct Case {
        const char* mark;
        void (*apply)(User&);
    } cases[] = {
        {"a fruit cut", [](User& u) { u.noOfFruitsCut = 1; }},
        {"a classic best", [](User& u) { u.bestClassicScore = 3; }},
        {"an arcade best", [](User& u) { u.bestArcadeScore = 3; }},
        {"coins earned", [](User& u) { u.coins = 410; }},
        {"coins spent", [](User& u) { u.coins = 0; }},
        {"a blade bought", [](User& u) { u.unlockedBladeIndexes.push_back(2); }},
        {"a background bought", [](User& u) { u.unlockedBgIndexes.push_back(1); }},
        {"a blade chosen", [](User& u) { u.selectedBladeIndex = 2; }},
        {"a background chosen", [](User& u) { u.selectedBackgroundIndex = 1; }},
    };
    for (const Case& c : cases) {
        User u = fresh;
        c.apply(u);
        EXPECT_FALSE(u.untouched()) << c.mark;
    }
}

TEST(User, SaveStampCountsTicksFromYearOneWithTheLocalMark) {
    struct Case {
        const char* zone;
        int64_t micros;
        int64_t stamp;
    } cases[] = {
        {"UTC", k2024Micros, INT64_MIN + 638396640000000000LL},
        {"America/Los_Angeles", k2024Micros, INT64_MIN + 638396640000000000LL},
        {"Asia/Kolkata", k2024Micros, INT64_MIN + 638396640000000000LL},
        {"Asia/Kolkata", 0, INT64_MIN + 621355968000000000LL},
        {"UTC", -62135596800000000LL, INT64_MIN},  // 0001-01-01 00:00:00
        {"UTC", k2024Micros + 1, INT64_MIN + 638396640000000010LL},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.zone);
        EXPECT_EQ(User::localSaveStamp(c.micros), c.stamp) << c.zone << " " << c.micros;
    }
    EXPECT_EQ(User::localSaveStamp(k2024Micros), -8584975396854775807LL - 1);
}

TEST(User, RoundTripKeepsEveryFieldAndEscapes) {
    User a;
    a.addUser("say \"hi\" \\ back\nslash", "id-1", "r2", true);
    a.noOfFruitsCut = 7;
    a.bestClassicScore = 120;
    a.bestArcadeScore = 88;
    a.coins = 2147483647;
    a.selectedBladeIndex = 3;
    a.selectedBladeName = "Blade(Clone)";
    a.dataTimeStamp = User::localSaveStamp(k2024Micros);
    a.selectedBackgroundIndex = 2;
    a.selectedBackgroundName = "Bg";
    a.unlockedBgIndexes = {0, 2};
    a.unlockedBladeIndexes = {0, 3, 1};
    std::string text = a.toJson();
    EXPECT_NE(text.find(R"("userName":"say \"hi\" \\ back\nslash")"), std::string::npos) << text;

    User b;
    std::string error;
    ASSERT_TRUE(b.readJson(text, error)) << error;
    EXPECT_EQ(b.toJson(), text);
    EXPECT_EQ(b.userName, a.userName);
    EXPECT_EQ(b.dataTimeStamp, a.dataTimeStamp);
}

TEST(User, ReadingReplacesListsAndKeepsMissingFields) {
    User u;
    u.coins = 900;
    u.unlockedBladeIndexes = {0, 1, 2};
    u.unlockedBgIndexes = {0, 1};
    std::string error;
    ASSERT_TRUE(u.readJson(R"({"unlockedBladeIndexes":[0,3],"unlockedBgIndexes":[],"extra":{"a":1}})", error)) << error;
    EXPECT_EQ(u.unlockedBladeIndexes, (std::vector<int>{0, 3}));
    EXPECT_TRUE(u.unlockedBgIndexes.empty());
    EXPECT_EQ(u.coins, 900);
    EXPECT_NE(u.toJson().find(R"("unlockedBgIndexes":[],)"), std::string::npos);
}

TEST(User, CorruptTextChangesNothing) {
    const char* cases[] = {"", "{\"coins\":5", "not json", "[1,2,3]", "\"text\"", "null"};
    for (const char* text : cases) {
        User u;
        u.coins = 77;
        u.unlockedBladeIndexes = {0, 4};
        const std::string before = u.toJson();
        std::string error;
        std::vector<std::string> dropped;
        EXPECT_FALSE(u.readJson(text, error, &dropped)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(dropped.empty()) << text;
        EXPECT_EQ(u.toJson(), before) << text;
    }
}

TEST(User, AFieldThatCannotBeReadKeepsItsValueAndEveryOtherFieldIsRead) {
    struct Case {
        const char* field;  // the bad field, in place of its good value
        const char* value;
        const char* dropped;
    } cases[] = {
        {"coins", R"("abc")", "coins (not a whole number)"},
        {"coins", "99999999999", "coins (out of range)"},
        {"coins", "-1", "coins (out of range)"},
        {"coins", "400.0", "coins (not a whole number)"},
        {"bestClassicScore", "-2147483649", "bestClassicScore (out of range)"},
        {"bestArcadeScore", "[7]", "bestArcadeScore (not a whole number)"},
        {"userName", "3", "userName (not a text)"},
        {"selectedBladeName", "null", "selectedBladeName (not a text)"},
        {"dataTimeStamp", "-8.584975396854776e18", "dataTimeStamp (not a whole number)"},
        {"dataTimeStamp", "9223372036854775808", "dataTimeStamp (out of range)"},
        {"unlockedBladeIndexes", "0", "unlockedBladeIndexes (not a list)"},
    };
    for (const Case& c : cases) {
        User u;
        u.coins = 77;
        u.bestClassicScore = 3;
        u.bestArcadeScore = 4;
        u.userName = "kept";
        u.unlockedBladeIndexes = {0, 4};
        User want = u;
        want.bestClassicScore = 50;
        want.bestArcadeScore = 7;
        want.selectedBackgroundIndex = 1;
        const std::string field = c.field;
        if (field == "bestClassicScore") want.bestClassicScore = 3;
        if (field == "bestArcadeScore") want.bestArcadeScore = 4;
        std::string text = "{";
        for (const char* good : {R"("bestClassicScore":50,)", R"("bestArcadeScore":7,)", R"("selectedBackgroundIndex":1,)"})
            if (std::string(good).find(field) == std::string::npos) text += good;
        text += "\"" + field + "\":" + c.value + "}";
        std::string error;
        std::vector<std::string> dropped;
        ASSERT_TRUE(u.readJson(text, error, &dropped)) << text;
        EXPECT_EQ(dropped, std::vector<std::string>{c.dropped}) << text;
        EXPECT_EQ(u.toJson(), want.toJson()) << text;
    }
}

TEST(User, AListKeepsItsIndexesAndLeavesOutEntriesThatAreNone) {
    User u;
    u.unlockedBladeIndexes = {0, 1, 2};
    std::string error;
    std::vector<std::string> dropped;
    ASSERT_TRUE(u.readJson(R"({"unlockedBladeIndexes":[0,"1",3,-2,2.5,4]})", error, &dropped));
    EXPECT_EQ(u.unlockedBladeIndexes, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"unlockedBladeIndexes[1] (not a whole number)",
                                                 "unlockedBladeIndexes[3] (out of range)",
                                                 "unlockedBladeIndexes[4] (not a whole number)"}));
}

TEST(User, CoinsSaturateInsteadOfWrapping) {
    struct Case {
        int32_t coins;
        int64_t change;
        int32_t want;
    } cases[] = {
        {400, 12, 412},
        {2147483600, 100, 2147483647},
        {2147483647, 2147483647, 2147483647},
        {5, -10, 0},
        {1000, -1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(User::coinsAfter(c.coins, c.change), c.want) << c.coins << " " << c.change;
}

TEST(User, StampReadsBackExactlyAtTheEdgesOf64Bits) {
    for (int64_t stamp : {INT64_MIN, INT64_MIN + 1, int64_t(-8584975396854775807LL), INT64_MAX}) {
        User u;
        u.dataTimeStamp = stamp;
        User v;
        std::string error;
        ASSERT_TRUE(v.readJson(u.toJson(), error)) << error;
        EXPECT_EQ(v.dataTimeStamp, stamp);
    }
}

// The record is data: its operations change it and tell its keeper, in order, and nothing else.
TEST(User, OperationsChangeTheRecordAndTellItsKeeperOnly) {
    struct RecordingKeeper : RecordKeeper {
        std::vector<std::string> heard;
        void CoinsUpdated(User& u) override { heard.push_back("coins " + std::to_string(u.coins)); }
        void UserValuesUpdated(User& u) override { heard.push_back("values " + u.userName); }
    } keeper;
    User kept;
    kept.keeper = &keeper;
    kept.userName = "Ada";
    kept.updateCoins(410);
    kept.updateCoins(410);  // the same value is heard again
    kept.updateUserValues();
    EXPECT_EQ(keeper.heard, (std::vector<std::string>{"coins 410", "coins 410", "values Ada"}));
    EXPECT_EQ(kept.toJson().find("keeper"), std::string::npos);

    User alone;  // kept by no controller: only its field changes
    alone.updateCoins(7);
    alone.updateUserValues();
    EXPECT_EQ(alone.coins, 7);
}

TEST(User, TheBestOfTheDayIsKeptForItsDayOnly) {
    User u;
    const std::string before = u.toJson();
    EXPECT_EQ(before.find("daily"), std::string::npos) << "a record that never played a daily game saves as before";
    EXPECT_FALSE(u.recordDailyScore("2026-12-25", 0));
    EXPECT_TRUE(u.recordDailyScore("2026-12-25", 12));
    EXPECT_FALSE(u.recordDailyScore("2026-12-25", 12));
    EXPECT_FALSE(u.recordDailyScore("2026-12-25", 7));
    EXPECT_EQ(u.dailyBestOf("2026-12-25"), 12);
    EXPECT_EQ(u.dailyBestOf("2026-12-26"), 0) << "a new day starts without a best";
    EXPECT_TRUE(u.recordDailyScore("2026-12-26", 3));
    EXPECT_EQ(u.dailyBestOf("2026-12-25"), 0);
    const std::string text = u.toJson();
    EXPECT_NE(text.find(R"("unlockedBladeIndexes":[],"dailyDay":"2026-12-26","dailyBest":3})"), std::string::npos) << text;
    User back;
    std::string error;
    ASSERT_TRUE(back.readJson(text, error)) << error;
    EXPECT_EQ(back.toJson(), text);
}

TEST(User, ADailyBestThatCannotBeReadKeepsTheOneInPlay) {
    struct Case {
        const char* text;
        const char* dropped;
    } cases[] = {
        {R"({"dailyDay":"2026-02-30","dailyBest":50})", "dailyDay (not a day)"},
        {R"({"dailyDay":7,"dailyBest":50})", "dailyDay (not a text)"},
        {R"({"dailyDay":"2026-12-27","dailyBest":-5})", "dailyBest (out of range)"},
    };
    for (const Case& c : cases) {
        User u;
        u.recordDailyScore("2026-12-25", 9);
        std::vector<std::string> dropped;
        std::string error;
        ASSERT_TRUE(u.readJson(c.text, error, &dropped)) << c.text;
        EXPECT_NE(std::find(dropped.begin(), dropped.end(), c.dropped), dropped.end()) << c.text;
        EXPECT_EQ(u.dailyBestOf("2026-12-25"), 9) << c.text;
        EXPECT_EQ(u.dailyDay, "2026-12-25") << c.text;
    }
}
