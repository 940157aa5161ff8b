#pragma once
// The player record: everything kept about the player from one play to the next, and its one saved
// form, a compact JSON object whose keys are the field names in declaration order. The same text goes
// to the local store and to the cloud database. The record is data: it knows neither the interface
// nor the store, and tells its keeper (the progress controller) when its two operations change it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

class User;

/// Whoever keeps the record hears of the changes made through its operations, and shows and saves it.
class RecordKeeper {
public:
    /// `updateCoins` set the coins.
    virtual void CoinsUpdated(User& user) = 0;
    /// `updateUserValues` was called after a shop change.
    virtual void UserValuesUpdated(User& user) = 0;
    /// A keeper that does nothing: a record no controller keeps.
    static RecordKeeper& none();

protected:
    ~RecordKeeper() = default;
};

class User {
public:
    // Declaration order is the key order of the saved form.
    std::string userName;
    std::string userId;
    std::string randomUserId;
    int32_t noOfFruitsCut = 0;
    int32_t bestClassicScore = 0;
    int32_t bestArcadeScore = 0;
    int32_t coins = 400;
    int32_t selectedBladeIndex = 0;
    std::string selectedBladeName;
    int64_t dataTimeStamp = 0;  ///< moment of the last local save (see localSaveStamp)
    int32_t selectedBackgroundIndex = 0;
    std::string selectedBackgroundName;
    std::vector<int> unlockedBgIndexes;
    std::vector<int> unlockedBladeIndexes;
    /// The daily challenge: the UTC day ("YYYY-MM-DD") of the best below, and the best score of that
    /// day. Saved only once a daily challenge was played, so a record without them reads and writes
    /// as before.
    std::string dailyDay;
    int32_t dailyBest = 0;

    /// Hears of the changes below; not part of the saved form.
    RecordKeeper* keeper = &RecordKeeper::none();

    /// Sets the three identity texts; `isInitial` has no effect.
    void addUser(std::string name, std::string id, std::string randomId, bool isInitial);
    /// Gives a brand-new record its free blade 0 and background 0 (each only when missing).
    void localAddUser();
    /// Whether play has left no mark on the record yet: no fruit cut, no best score, the coins a
    /// new record starts with, only the free blade and background owned and chosen. Only such a
    /// record gives way to a restored player's cloud entry.
    bool untouched() const;
    /// Sets the coins; the keeper shows them on the coins label and saves the record locally.
    void updateCoins(int32_t newCoinsValue);
    /// After a shop change: the keeper logs the player name, shows the coins and saves the record.
    void updateUserValues();

    /// The saved form: one compact JSON line.
    std::string toJson() const;
    /// A saved form without who the player is (the three identity texts emptied; everything else,
    /// which play reads, as it was): what a game's recording keeps, which anyone may watch. A text
    /// that is not a JSON object is given back as it is (the game reads none of it).
    static std::string withoutIdentity(std::string_view savedText);
    /// Reads a saved form over this record, field by field: every known key with a well-formed value
    /// sets its field, arrays replace whole lists, missing keys keep their values and unknown keys
    /// are ignored. A known key of the wrong type or out of range (a negative coin count among them)
    /// keeps its field's value; a list entry that is no index is left out of its list. Each of these
    /// is named in `dropped` when given. Text that is not a JSON object changes nothing: returns
    /// false and says why in `error`.
    bool readJson(std::string_view text, std::string& error, std::vector<std::string>* dropped = nullptr);

    /// `coins` changed by `change`, held between 0 and the largest 32-bit count instead of wrapping.
    static int32_t coinsAfter(int32_t coins, int64_t change);

    /// The best daily-challenge score of `day` ("YYYY-MM-DD"): 0 when the record's best is of another day.
    int32_t dailyBestOf(std::string_view day) const { return dailyDay == day ? dailyBest : 0; }
    /// Keeps `score` as the best of `day` when it beats that day's best; true when it did.
    bool recordDailyScore(std::string_view day, int32_t score);

    /// The stamp of a local save made at `utcMicros` (microseconds since 1970-01-01 UTC): 100 ns
    /// ticks since 0001-01-01 00:00:00 UTC with the top bit set (the mark of a local time), so every
    /// stamp is negative. 2024-01-01 00:00:00 UTC gives -8584975396854775808.
    static int64_t localSaveStamp(int64_t utcMicros);
};

}  // namespace zest
