/*
 * Holds the logic of the player record: its JSON form, the limits on coins, the daily best and the
 * stamp of a save. toJson writes the fields in a fixed order; readJson merges such a text over the
 * current values, passing each field through a checker that either sets it or reports why not.
 * Coin and shop changes are passed on to the keeper, which starts as a shared object that does
 * nothing, so a record works without a controller.
 */
#include "progress/User.hpp"
#include "platform/JsonNesting.hpp"
#include "progress/DailyChallengeDay.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <nlohmann/json.hpp>

namespace zest {

using ordered_json = nlohmann::ordered_json;

void User::addUser(std::string name, std::string id, std::string randomId, bool /*isInitial*/) {
    userName = std::move(name);
    userId = std::move(id);
    randomUserId = std::move(randomId);
}

void User::localAddUser() {
    // Only when missing: a record that is saved again after a refused write must not collect zeros.
    auto addZero = [](std::vector<int>& list) {
        if (std::find(list.begin(), list.end(), 0) == list.end()) list.push_back(0);
    };
    addZero(unlockedBladeIndexes);
    addZero(unlockedBgIndexes);
}

// The list tests accept an empty list as well as one holding only zeros, so the answer is the same
// before and after localAddUser. The starting coins are read from a new record and follow the
// default in the header.
bool User::untouched() const {
    auto onlyFree = [](const std::vector<int>& list) {
        return std::all_of(list.begin(), list.end(), [](int i) { return i == 0; });
    };
    const User fresh;
    return noOfFruitsCut == 0 && bestClassicScore == 0 && bestArcadeScore == 0 && coins == fresh.coins &&
           selectedBladeIndex == 0 && selectedBackgroundIndex == 0 && onlyFree(unlockedBladeIndexes) &&
           onlyFree(unlockedBgIndexes);
}

RecordKeeper& RecordKeeper::none() {
    struct None final : RecordKeeper {
        void CoinsUpdated(User&) override {}
        void UserValuesUpdated(User&) override {}
    };
    static None none;
    return none;
}

// Stores the value as given; the limits come from coinsAfter. The coins are set before the call,
// so the keeper finds the new count in the record it is handed.
void User::updateCoins(int32_t newCoinsValue) {
    coins = newCoinsValue;
    keeper->CoinsUpdated(*this);
}

void User::updateUserValues() { keeper->UserValuesUpdated(*this); }

std::string User::withoutIdentity(std::string_view savedText) {
    if (!jsonNestingWithin(savedText)) return std::string(savedText);
    ordered_json j = ordered_json::parse(savedText, nullptr, false);
    if (!j.is_object()) return std::string(savedText);
    for (const char* key : {"userName", "userId", "randomUserId"})
        if (auto it = j.find(key); it != j.end() && it->is_string()) *it = "";
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string User::toJson() const {
    ordered_json j;
    j["userName"] = userName;
    j["userId"] = userId;
    j["randomUserId"] = randomUserId;
    j["noOfFruitsCut"] = noOfFruitsCut;
    j["bestClassicScore"] = bestClassicScore;
    j["bestArcadeScore"] = bestArcadeScore;
    j["coins"] = coins;
    j["selectedBladeIndex"] = selectedBladeIndex;
    j["selectedBladeName"] = selectedBladeName;
    j["dataTimeStamp"] = dataTimeStamp;
    j["selectedBackgroundIndex"] = selectedBackgroundIndex;
    j["selectedBackgroundName"] = selectedBackgroundName;
    j["unlockedBgIndexes"] = unlockedBgIndexes;
    j["unlockedBladeIndexes"] = unlockedBladeIndexes;
    if (!dailyDay.empty()) {
        j["dailyDay"] = dailyDay;
        j["dailyBest"] = dailyBest;
    }
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

namespace {

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// Why a value cannot be taken for an integer field in [lo, hi], or nullptr when it can. Integers are
// read as integers (never through a double).
const char* integerProblem(const ordered_json& v, int64_t lo, int64_t hi, int64_t& out) {
    // The parser keeps a non-negative integer as unsigned, so this branch comes first: read as
    // signed, a number above the signed 64-bit limit would turn negative. The lower bound is not
    // tested here, which holds only while lo is zero or less, as in the calls below. With hi at
    // 2147483647, a stored 3000000000 is out of range; 5.0 is parsed as a float and is not a whole
    // number.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(hi)) return "out of range";
        out = int64_t(u);
        return nullptr;
    }
    if (!v.is_number_integer()) return "not a whole number";
    int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) return "out of range";
    out = i;
    return nullptr;
}

}  // namespace

bool User::readJson(std::string_view text, std::string& error, std::vector<std::string>* dropped) {
    if (!jsonNestingWithin(text)) {
        error = jsonTooDeep("the text");
        return false;
    }
    // With exceptions turned off, a bad text comes back marked as discarded. The checks that
    // return false all come before the first field is set, so a failure leaves the record
    // unchanged.
    ordered_json j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Field by field: a value that cannot be taken leaves its field as it is and is named.
    auto drop = [&](std::string what, const char* why) {
        if (dropped) dropped->push_back(std::move(what) + " (" + why + ")");
    };
    auto text_ = [&](const char* key, std::string& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string())
            field = it->get<std::string>();
        else
            drop(key, "not a text");
    };
    auto integer_ = [&](const char* key, int64_t lo, int64_t hi, auto& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        int64_t v;
        if (const char* why = integerProblem(*it, lo, hi, v))
            drop(key, why);
        else
            field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    };
    auto int32_ = [&](const char* key, int32_t& field) { integer_(key, kI32Min, kI32Max, field); };
    // An index list keeps the entries that are indexes; one that is not is left out and named.
    auto list_ = [&](const char* key, std::vector<int>& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_array()) {
            drop(key, "not a list");
            return;
        }
        // Collected apart and moved in at the end, so the list is replaced and not appended to.
        // From [0, "x", 2] the field becomes 0 and 2, and entry [1] is named; a list with no
        // usable entry leaves the field empty.
        std::vector<int> values;
        values.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            int64_t v;
            if (const char* why = integerProblem((*it)[i], 0, kI32Max, v))
                drop(std::string(key) + "[" + std::to_string(i) + "]", why);
            else
                values.push_back(int(v));
        }
        field = std::move(values);
    };
    text_("userName", userName);
    text_("userId", userId);
    text_("randomUserId", randomUserId);
    int32_("noOfFruitsCut", noOfFruitsCut);
    int32_("bestClassicScore", bestClassicScore);
    int32_("bestArcadeScore", bestArcadeScore);
    integer_("coins", 0, kI32Max, coins);  // a negative count is damage, never a debt
    int32_("selectedBladeIndex", selectedBladeIndex);
    text_("selectedBladeName", selectedBladeName);
    integer_("dataTimeStamp", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), dataTimeStamp);
    int32_("selectedBackgroundIndex", selectedBackgroundIndex);
    text_("selectedBackgroundName", selectedBackgroundName);
    list_("unlockedBgIndexes", unlockedBgIndexes);
    list_("unlockedBladeIndexes", unlockedBladeIndexes);
    // The daily best belongs to its day: the two are taken together or not at all.
    std::string day = dailyDay;
    // Both halves start from the record's current values, so a missing key keeps its half, while a
    // damaged one keeps both: a valid new day with a best of -5 changes neither.
    int32_t best = dailyBest;
    bool good = true;
    if (auto it = j.find("dailyDay"); it != j.end()) {
        if (!it->is_string()) {
            drop("dailyDay", "not a text");
            good = false;
        } else if (!DailyChallengeDay::valid(it->get<std::string>())) {
            drop("dailyDay", "not a day");
            good = false;
        } else {
            day = it->get<std::string>();
        }
    }
    if (auto it = j.find("dailyBest"); it != j.end()) {
        int64_t v;
        if (const char* why = integerProblem(*it, 0, kI32Max, v)) {
            drop("dailyBest", why);
            good = false;
        } else {
            best = int32_t(v);
        }
    }
    if (good) {
        dailyDay = std::move(day);
        dailyBest = best;
    }
    return true;
}

// Only one day is kept. dailyBestOf gives 0 for a day other than the stored one, so any positive
// score starts a new day: with 80 stored for yesterday, 30 today replaces it, and a second 30
// today returns false.
bool User::recordDailyScore(std::string_view day, int32_t score) {
    if (score <= 0 || score <= dailyBestOf(day)) return false;
    dailyDay = std::string(day);
    dailyBest = score;
    return true;
}

// The sum is made in 64 bits so that it can pass the 32-bit limits before it is clamped: 50 coins
// with a change of -80 give 0, and 2147483647 with a change of 1 stays as it is.
int32_t User::coinsAfter(int32_t coins, int64_t change) {
    int64_t sum = int64_t(coins) + change;
    return int32_t(std::clamp<int64_t>(sum, 0, kI32Max));
}

int64_t User::localSaveStamp(int64_t utcMicros) {
    constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;  // 100 ns ticks from 0001-01-01 to 1970-01-01
    constexpr uint64_t kLocalKind = uint64_t(1) << 63;
    // A microsecond is ten ticks. For 2024-01-01 the 1704067200000000 microseconds become
    // 17040672000000000 ticks, and the offset brings them to 638396640000000000. Setting the top
    // bit makes the signed result negative but leaves the lower bits alone, so a later save still
    // has the larger stamp.
    uint64_t ticks = uint64_t(utcMicros * 10 + kTicksAtUnixEpoch);
    return int64_t(ticks | kLocalKind);
}

}  // namespace zest
