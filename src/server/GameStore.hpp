#pragma once
// The server's data, over either database engine: accounts, server authorisation codes, cloud
// entries, configuration, scores and events. Every change that touches several rows is one
// transaction. See docs/server.md for the data model.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/Database.hpp"

namespace zest::server {

struct Account {
    std::string userId;
    std::string deviceId;
    std::string secretHash;
    std::string displayName;
};

/// An account's recovery code, as its slow hash.
struct RecoveryCode {
    std::string userId;
    std::string codeHash;
};

struct CloudEntry {
    std::string owner;
    int64_t version = 0;
    std::string value;
};

enum class CloudOutcome { Created, Replaced, Conflict, NotOwner, Missing };
struct CloudWrite {
    CloudOutcome outcome = CloudOutcome::Conflict;
    int64_t version = 0;  ///< the new version, or the current one after a conflict
};

struct Event {
    std::string name;
    int64_t atMs = 0;
};

struct LeaderboardEntry {
    std::string displayName;
    int64_t score = 0;
};

struct DailyFigures {
    std::string day;  ///< YYYY-MM-DD (UTC)
    int64_t players = 0;
    int64_t classicGames = 0, arcadeGames = 0, zenGames = 0, otherGames = 0;
    int64_t bestScore = 0;
    double meanScore = 0;
};

struct Report {
    std::vector<DailyFigures> days;                          ///< oldest first
    std::vector<std::pair<std::string, int64_t>> eventCounts;  ///< most frequent first
    std::vector<std::pair<std::string, std::vector<int64_t>>> eventsByDay;  ///< per name, one count per day of `days`
};

class GameStore {
public:
    explicit GameStore(Database& db) : db_(db) {}

    /// Brings the schema up to date (several servers may start at once) and returns the key that
    /// signs session tokens, made on first use; with `storedKey` false (the key comes from a key
    /// file) none is made and "" is returned.
    std::string migrate(bool storedKey = true);
    /// The key kept in the database by servers without a key file, if there is one.
    std::optional<std::string> storedSessionKey();
    Database& database() { return db_; }

    enum class CreateOutcome { Created, DeviceTaken, NameTaken };
    CreateOutcome createAccount(const Account& account, int64_t now);
    std::optional<Account> accountByDevice(const std::string& deviceId);
    std::optional<Account> accountById(const std::string& userId);
    /// Keeps `newHash` as the secret's stored form of the device `deviceId`, if it is still `oldHash`.
    void replaceSecretHash(const std::string& deviceId, const std::string& oldHash, const std::string& newHash);
    enum class RenameOutcome { Renamed, NameTaken, NoAccount };
    RenameOutcome rename(const std::string& userId, const std::string& displayName);

    void addCode(const std::string& codeHash, const std::string& userId, int64_t expiresAt);
    /// Marks the code used and returns its account, when it exists, is unused and not expired.
    std::optional<std::string> useCode(const std::string& codeHash, int64_t now);

    /// Keeps the hash of the account's new recovery code; the old one stops working.
    void setRecoveryCode(const std::string& userId, const std::string& codeHash, int64_t now);
    /// The recovery code of the account that has `displayName`, when it has one.
    std::optional<RecoveryCode> recoveryCodeOf(const std::string& displayName);
    enum class JoinOutcome { Joined, CodeGone, DeviceTaken };
    /// Uses `code` up and lets the device `deviceId` (its secret as `secretHash`) sign in to the
    /// code's account, in one transaction; CodeGone when the code was used or replaced meanwhile.
    JoinOutcome joinDevice(const RecoveryCode& code, const std::string& deviceId, const std::string& secretHash,
                           int64_t now);

    std::optional<CloudEntry> cloudEntry(const std::string& path);
    /// Creates `path` for `owner`, whose display name must be `name` at this moment.
    CloudWrite createCloudEntry(const std::string& path, const std::string& name, const std::string& owner,
                                const std::string& value, int64_t now);
    CloudWrite replaceCloudEntry(const std::string& path, const std::string& owner, int64_t expectedVersion,
                                 const std::string& value, int64_t now);

    /// Keys and their JSON values, by key.
    std::vector<std::pair<std::string, std::string>> config();
    /// Reads the configuration from `reads` (a standby) from now on.
    void readConfigFrom(Database& reads) { configReads_ = &reads; }
    void setConfig(const std::string& key, const std::string& jsonValue, int64_t now);

    void appendEvents(const std::string& client, const std::optional<std::string>& userId,
                      const std::vector<Event>& events);
    /// Records a finished game's score and returns the player's best on the board.
    int64_t addScore(const std::string& userId, const std::string& board, int64_t score,
                     const std::optional<std::string>& mode, int64_t nowMs);
    std::vector<LeaderboardEntry> leaderboard(const std::string& board, int limit);

    /// Figures for the `days` days up to and including the day of `nowMs`.
    Report report(int days, int64_t nowMs);

private:
    Database& db_;
    Database* configReads_ = nullptr;
};

/// The UTC day of a Unix time in milliseconds, YYYY-MM-DD.
std::string utcDay(int64_t ms);

}  // namespace zest::server
