// The player record's saved form: exact text, key order, the save stamp, and reading over a record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "progress/User.hpp"

using namespace zest;

namespace {

constexpr int64_t k2024Micros = 1704067200LL * 1000000;  // 2024-01-01 00:00:00 UTC
constexpr const char* kBrandNew =
    R"({"userName":"","userId":"","randomUserId":"","noOfFruitsCut":0,"bestClassicScore":0,)"
    R"("bestArcadeScore":0,"coins":400,"selectedBladeIndex":0,"selectedBladeName":"",)"
    R"("dataTimeStamp":-8584975396854775808,"selectedBackgroundIndex":0,"selectedBackgroundName":"",)"
    R"("unlockedBgIndexes":[0],"unlockedBladeIndexes":[0]})";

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
    EXPECT_EQ(u.toJson(), kBrandNew);
}

TEST(User, LocalAddUserAddsIndexZeroOnlyWhenMissing) {
    User u;
    u.unlockedBgIndexes = {2};
    u.localAddUser();
    u.localAddUser();
    EXPECT_EQ(u.unlockedBladeIndexes, (std::vector<int>{0}));
    EXPECT_EQ(u.unlockedBgIndexes, (std::vector<int>{2, 0}));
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
    a.coins = -5;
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
    const char* cases[] = {
        "",
        "{\"coins\":5",
        "not json",
        "[1,2,3]",
        "\"text\"",
        R"({"coins":"500"})",
        R"({"coins":400.0})",
        R"({"coins":2147483648})",
        R"({"bestClassicScore":-2147483649})",
        R"({"userName":3})",
        R"({"dataTimeStamp":-8.584975396854776e18})",
        R"({"dataTimeStamp":9223372036854775808})",
        R"({"unlockedBladeIndexes":0})",
        R"({"unlockedBladeIndexes":[0,"1"]})",
        R"({"coins":10,"selectedBladeName":null})",
    };
    for (const char* text : cases) {
        User u;
        u.coins = 77;
        u.unlockedBladeIndexes = {0, 4};
        const std::string before = u.toJson();
        std::string error;
        EXPECT_FALSE(u.readJson(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(u.toJson(), before) << text;
    }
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
