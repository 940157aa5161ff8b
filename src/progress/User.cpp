#include "progress/User.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "progress/PlayConsoleManager.hpp"
#include "ui/UIManager.hpp"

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

namespace {

void showCoinsAndSave(const User& user) {
    if (GameManager::instance && GameManager::instance->UIM)
        GameManager::instance->UIM->setUserCoins(user.coins);
    if (PlayConsoleManager::instance) PlayConsoleManager::instance->SaveDataLocally();
}

}  // namespace

void User::updateCoins(int32_t newCoinsValue) {
    coins = newCoinsValue;
    showCoinsAndSave(*this);
}

void User::updateUserValues() {
    if (PlayConsoleManager::instance)
        PlayConsoleManager::instance->world().log.line("Updating the user values on the db = " + userName);
    showCoinsAndSave(*this);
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
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

namespace {

// Integer values are read as integers (never through a double) and must fit their field.
bool readInteger(const ordered_json& v, int64_t lo, int64_t hi, int64_t& out) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(hi)) return false;
        out = int64_t(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) return false;
    out = i;
    return true;
}

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

}  // namespace

bool User::readJson(std::string_view text, std::string& error) {
    ordered_json j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Read into a copy and take it only when every known key is well formed.
    User next = *this;
    auto text_ = [&](const char* key, std::string& field) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return false;
        field = it->get<std::string>();
        return true;
    };
    auto int32_ = [&](const char* key, int32_t& field) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        int64_t v;
        if (!readInteger(*it, kI32Min, kI32Max, v)) return false;
        field = int32_t(v);
        return true;
    };
    auto int64_ = [&](const char* key, int64_t& field) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        return readInteger(*it, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), field);
    };
    auto list_ = [&](const char* key, std::vector<int>& field) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_array()) return false;
        std::vector<int> values;
        values.reserve(it->size());
        for (auto& e : *it) {
            int64_t v;
            if (!readInteger(e, kI32Min, kI32Max, v)) return false;
            values.push_back(int(v));
        }
        field = std::move(values);
        return true;
    };
    struct Check {
        const char* key;
        bool ok;
    };
    const Check checks[] = {
        {"userName", text_("userName", next.userName)},
        {"userId", text_("userId", next.userId)},
        {"randomUserId", text_("randomUserId", next.randomUserId)},
        {"noOfFruitsCut", int32_("noOfFruitsCut", next.noOfFruitsCut)},
        {"bestClassicScore", int32_("bestClassicScore", next.bestClassicScore)},
        {"bestArcadeScore", int32_("bestArcadeScore", next.bestArcadeScore)},
        {"coins", int32_("coins", next.coins)},
        {"selectedBladeIndex", int32_("selectedBladeIndex", next.selectedBladeIndex)},
        {"selectedBladeName", text_("selectedBladeName", next.selectedBladeName)},
        {"dataTimeStamp", int64_("dataTimeStamp", next.dataTimeStamp)},
        {"selectedBackgroundIndex", int32_("selectedBackgroundIndex", next.selectedBackgroundIndex)},
        {"selectedBackgroundName", text_("selectedBackgroundName", next.selectedBackgroundName)},
        {"unlockedBgIndexes", list_("unlockedBgIndexes", next.unlockedBgIndexes)},
        {"unlockedBladeIndexes", list_("unlockedBladeIndexes", next.unlockedBladeIndexes)},
    };
    for (const Check& c : checks) {
        if (!c.ok) {
            error = std::string("\"") + c.key + "\" has a value of the wrong type";
            return false;
        }
    }
    *this = std::move(next);
    return true;
}

int64_t User::localSaveStamp(int64_t utcMicros) {
    constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;  // 100 ns ticks from 0001-01-01 to 1970-01-01
    constexpr uint64_t kLocalKind = uint64_t(1) << 63;
    uint64_t ticks = uint64_t(utcMicros * 10 + kTicksAtUnixEpoch);
    return int64_t(ticks | kLocalKind);
}

}  // namespace zest
