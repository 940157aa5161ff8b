/*
 * Stores accounts, sign-in and recovery codes, cloud entries, configuration, events and scores as
 * SQL rows, and reads figures back from them. Each operation hands a function to the database's
 * `read` or `write`, and that function leaves its answer in a local of the method, so no row
 * outlives the call. `migrate` has to come before the rest, since the other statements name tables
 * that it creates. Where servers can race, a method either puts its condition inside the UPDATE or
 * DELETE itself, or checks first and turns a ConstraintError into an ordinary outcome.
 */
#include "server/GameStore.hpp"
#include "progress/DailyChallengeDay.hpp"

#include <ctime>
#include <map>

#include "server/Crypto.hpp"

namespace zest::server {

namespace {

// [SECTION] Schema. Each migration runs once, in order, in one transaction; `{serial}` is the
// engine's auto-numbered key. Never edit a migration that has shipped: add the next one.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  user_id TEXT PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  secret_hash TEXT NOT NULL,
  display_name TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL
);
CREATE TABLE auth_codes (
  code_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts(user_id),
  expires_at BIGINT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE cloud_entries (
  path TEXT PRIMARY KEY,
  owner TEXT NOT NULL REFERENCES accounts(user_id),
  version BIGINT NOT NULL,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE TABLE config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE TABLE events (
  id {serial},
  at_ms BIGINT NOT NULL,
  day TEXT NOT NULL,
  client TEXT NOT NULL,
  user_id TEXT,
  name TEXT NOT NULL
);
CREATE INDEX events_by_day ON events (day);
CREATE TABLE scores (
  id {serial},
  user_id TEXT NOT NULL REFERENCES accounts(user_id),
  board TEXT NOT NULL,
  score BIGINT NOT NULL,
  mode TEXT,
  at_ms BIGINT NOT NULL,
  day TEXT NOT NULL
);
CREATE INDEX scores_by_board ON scores (board, score);
CREATE INDEX scores_by_day ON scores (day);
CREATE TABLE server_keys (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
INSERT INTO config (key, value, updated_at) VALUES
  ('useAdMob', 'false', 0),
  ('ADMOB_BANNER', '"ca-app-pub-3940256099942544/6300978111"', 0),
  ('ADMOB_INTER', '"ca-app-pub-3940256099942544/1033173712"', 0),
  ('ADMOB_REWARD', '"ca-app-pub-3940256099942544/5224354917"', 0);
)sql",
    // Restoring an account on another device: its recovery code (a slow hash, one per account, a
    // new one replacing the old) and the devices that joined it beside the one that made it.
    R"sql(
CREATE TABLE recovery_codes (
  user_id TEXT PRIMARY KEY REFERENCES accounts(user_id),
  code_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE account_devices (
  device_id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts(user_id),
  secret_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX account_devices_by_user ON account_devices (user_id);
)sql",
    // What several servers share besides the records: the requests each key made in a window of
    // time (the rate limits of a group), and the answers of writes sent with an Idempotency-Key.
    R"sql(
CREATE TABLE rate_counts (
  key TEXT NOT NULL,
  window_start BIGINT NOT NULL,
  count BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  PRIMARY KEY (key, window_start)
);
CREATE INDEX rate_counts_by_expiry ON rate_counts (expires_at);
CREATE TABLE idempotent_writes (
  key_hash TEXT PRIMARY KEY,
  status INTEGER NOT NULL,
  answer TEXT,
  created_at BIGINT NOT NULL
);
CREATE INDEX idempotent_writes_by_age ON idempotent_writes (created_at);
)sql",
    // The verified boards: each player's best per board and period ('all' or a UTC day), the
    // number of players at each score (and per 1024 scores) from which ranks are counted, the
    // kept recordings of top games, and the queue of posts waiting for their replay.
    R"sql(
CREATE TABLE board_entries (
  board TEXT NOT NULL,
  period TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES accounts(user_id),
  score BIGINT NOT NULL,
  at_ms BIGINT NOT NULL,
  recording_id TEXT,
  PRIMARY KEY (board, period, user_id)
);
CREATE INDEX board_entries_by_rank ON board_entries (board, period, score DESC, at_ms, user_id);
CREATE TABLE board_counts (
  board TEXT NOT NULL,
  period TEXT NOT NULL,
  score BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, period, score)
);
CREATE TABLE board_bucket_counts (
  board TEXT NOT NULL,
  period TEXT NOT NULL,
  bucket BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, period, bucket)
);
CREATE TABLE recordings (
  id TEXT PRIMARY KEY,
  board TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES accounts(user_id),
  score BIGINT NOT NULL,
  mode TEXT NOT NULL,
  body TEXT NOT NULL,
  at_ms BIGINT NOT NULL
);
CREATE TABLE score_posts (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts(user_id),
  board TEXT NOT NULL,
  day TEXT NOT NULL,
  score BIGINT NOT NULL,
  recording TEXT,
  state TEXT NOT NULL,
  reason TEXT,
  mode TEXT,
  rank BIGINT,
  attempts INTEGER NOT NULL DEFAULT 0,
  claimed_by TEXT,
  claimed_at_ms BIGINT,
  created_at_ms BIGINT NOT NULL,
  finished_at_ms BIGINT
);
CREATE INDEX score_posts_waiting ON score_posts (state, created_at_ms);
CREATE INDEX score_posts_finished ON score_posts (finished_at_ms);
CREATE INDEX board_entries_by_recording ON board_entries (recording_id) WHERE recording_id IS NOT NULL;
)sql",
    // A key sent again with another body is another request, refused.
    R"sql(
ALTER TABLE idempotent_writes ADD COLUMN body_hash TEXT;
)sql",
};

// Works on its own copy, so the constant migration text stays as it is. The 8 is the length of
// `{serial}`. Each search starts again from the beginning, so `serial` must not contain the
// placeholder itself or the loop would not end.
std::string withSerial(std::string sql, const std::string& serial) {
    for (size_t at; (at = sql.find("{serial}")) != std::string::npos;) sql.replace(at, 8, serial);
    return sql;
}

// The columns must come in the order of Account's fields: user id, device id, secret hash, display
// name. Every SELECT that feeds this keeps that order; all four are text, so a swap would compile
// and go unnoticed.
Account toAccount(const SqlRow& r) { return {r.text(0), r.text(1), r.text(2), r.text(3)}; }

}  // namespace

// The factor 1000 turns milliseconds into the microseconds that the day function is given. The
// result sorts as text in date order, which `report` relies on when it compares days with `>=`.
std::string utcDay(int64_t ms) {
    // The game's own day: a daily challenge's day on the boards is the one its seed came from.
    return DailyChallengeDay::of(ms * 1000);
}

// The lock, the version check, the migrations and the session key share one write, so a failure
// part way doesn't leave a version recorded without its tables.
std::string GameStore::migrate(bool storedKey) {
    db_.write([&](SqlConnection& c) {
        // Must come before the version is read: two servers starting together could otherwise both
        // see the same version and both run the same migration. An engine that needs no such
        // statement gives an empty one.
        if (auto lock = db_.schemaLock(); !lock.empty()) c.script(lock);
        c.script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
        auto rows = c.run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        // A new database has no rows here, and COALESCE turns the missing maximum into 0, so the
        // first migration to run is index 0.
        int64_t have = rows.empty() ? 0 : rows[0].integer(0);
        int64_t total = static_cast<int64_t>(std::size(kMigrations));
        // Version v + 1 stands for index v. With 3 recorded and 5 in the list, indexes 3 and 4 run
        // and are recorded as 4 and 5. Inserting or moving an entry would shift these numbers for
        // databases already in use. A recorded version above the list's size runs nothing.
        for (int64_t v = have; v < total; ++v) {
            c.script(withSerial(kMigrations[v], db_.serialKey()));
            c.run("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)",
                  {v + 1, static_cast<int64_t>(std::time(nullptr))});
        }
        // A fresh random key is offered at each start, but the conflict clause keeps one that is
        // already stored. Overwriting it would make session tokens signed with the old key fail.
        if (storedKey)
            c.run("INSERT INTO server_keys (name, value) VALUES ('session', ?) ON CONFLICT (name) DO NOTHING",
                  {Crypto::randomText(32)});
    });
    if (!storedKey) return {};
    // Read back instead of returning the text just generated, because the insert may have kept an
    // earlier key, made by a previous start or by another server.
    std::string key = storedSessionKey().value_or("");
    // A missing key has become "" by now, so it is refused here together with one shorter than 32
    // characters.
    if (key.size() < 32) throw DatabaseError("the database holds no usable session key");
    return key;
}

std::optional<std::string> GameStore::storedSessionKey() {
    std::optional<std::string> key;
    db_.read([&](SqlConnection& c) {
        auto rows = c.run("SELECT value FROM server_keys WHERE name = 'session'");
        if (!rows.empty()) key = rows[0].text(0);
    });
    return key;
}

// [SECTION] Accounts and codes

GameStore::CreateOutcome GameStore::createAccount(const Account& a, int64_t now) {
    // Stays Created unless a check in the write changes it; a `return` in there leaves only the
    // inner function, with nothing inserted. After a ConstraintError the device is looked up again
    // to tell which of the two was taken.
    CreateOutcome outcome = CreateOutcome::Created;
    try {
        db_.write([&](SqlConnection& c) {
            // A device id can be in either table, as the maker of an account or as one that joined
            // later, and a UNIQUE or PRIMARY KEY rule covers its own table only. The device is
            // checked before the name, so when both are taken the answer is DeviceTaken.
            if (!c.run("SELECT 1 FROM accounts WHERE device_id = ?", {a.deviceId}).empty() ||
                !c.run("SELECT 1 FROM account_devices WHERE device_id = ?", {a.deviceId}).empty()) {
                outcome = CreateOutcome::DeviceTaken;
                return;
            }
            if (!c.run("SELECT 1 FROM accounts WHERE display_name = ?", {a.displayName}).empty()) {
                outcome = CreateOutcome::NameTaken;
                return;
            }
            c.run("INSERT INTO accounts (user_id, device_id, secret_hash, display_name, created_at) VALUES (?, ?, ?, ?, ?)",
                  {a.userId, a.deviceId, a.secretHash, a.displayName, now});
        });
    } catch (const ConstraintError&) {
        // Another server took the device or the name between the checks and the insert.
        return accountByDevice(a.deviceId) ? CreateOutcome::DeviceTaken : CreateOutcome::NameTaken;
    }
    return outcome;
}

std::optional<Account> GameStore::accountByDevice(const std::string& deviceId) {
    std::optional<Account> out;
    db_.read([&](SqlConnection& c) {
        // The device that made the account is tried first, then the joined ones. For a joined
        // device the result mixes two rows: the account's user id and name with that device's own
        // id and secret hash, so its secret is checked against its own hash and not the first
        // device's.
        auto rows = c.run("SELECT user_id, device_id, secret_hash, display_name FROM accounts WHERE device_id = ?", {deviceId});
        if (rows.empty())
            rows = c.run("SELECT a.user_id, d.device_id, d.secret_hash, a.display_name FROM account_devices d "
                         "JOIN accounts a ON a.user_id = d.user_id WHERE d.device_id = ?",
                         {deviceId});
        if (!rows.empty()) out = toAccount(rows[0]);
    });
    return out;
}

std::optional<Account> GameStore::accountById(const std::string& userId) {
    std::optional<Account> out;
    db_.read([&](SqlConnection& c) {
        // The device id and secret hash returned are those of the device that made the account,
        // even if others have joined it.
        auto rows = c.run("SELECT user_id, device_id, secret_hash, display_name FROM accounts WHERE user_id = ?", {userId});
        if (!rows.empty()) out = toAccount(rows[0]);
    });
    return out;
}

void GameStore::replaceSecretHash(const std::string& deviceId, const std::string& oldHash, const std::string& newHash) {
    // Both tables are tried, since the id may be in either; the statement for the other table
    // matches no row. Requiring the old hash means that a hash changed in the meantime is left
    // alone, and the caller isn't told.
    db_.write([&](SqlConnection& c) {
        c.run("UPDATE accounts SET secret_hash = ? WHERE device_id = ? AND secret_hash = ?",
              {newHash, deviceId, oldHash});
        c.run("UPDATE account_devices SET secret_hash = ? WHERE device_id = ? AND secret_hash = ?",
              {newHash, deviceId, oldHash});
    });
}

GameStore::RenameOutcome GameStore::rename(const std::string& userId, const std::string& displayName) {
    RenameOutcome outcome = RenameOutcome::Renamed;
    try {
        db_.write([&](SqlConnection& c) {
            // Looking the name up first lets a player "rename" to the name they already have: the
            // row found is their own, the outcome stays Renamed and nothing is written.
            auto taken = c.run("SELECT user_id FROM accounts WHERE display_name = ?", {displayName});
            if (!taken.empty()) {
                if (taken[0].text(0) != userId) outcome = RenameOutcome::NameTaken;
                return;
            }
            // RETURNING gives a row only if the UPDATE matched one, so an empty result means that
            // no account has this user id.
            if (c.run("UPDATE accounts SET display_name = ? WHERE user_id = ? RETURNING user_id", {displayName, userId}).empty())
                outcome = RenameOutcome::NoAccount;
        });
    } catch (const ConstraintError&) {
        // The name was free at the check, but another server took it before the UPDATE, and the
        // UNIQUE rule on display_name refused the second holder.
        return RenameOutcome::NameTaken;
    }
    return outcome;
}

void GameStore::addCode(const std::string& codeHash, const std::string& userId, int64_t expiresAt) {
    // The cut-off is counted from the new code's expiry, not from a clock. With `expiresAt` 10000,
    // codes that expire before 6400 go and one at 6400 stays. Only expired codes are removed as
    // long as a code lives no more than 3600 in these units; a longer life would delete codes
    // still in use.
    db_.write([&](SqlConnection& c) {
        // Expired codes go as new ones come, so the table holds only live ones.
        c.run("DELETE FROM auth_codes WHERE expires_at < ?", {expiresAt - 3600});
        c.run("INSERT INTO auth_codes (code_hash, user_id, expires_at) VALUES (?, ?, ?)", {codeHash, userId, expiresAt});
    });
}

std::optional<std::string> GameStore::useCode(const std::string& codeHash, int64_t now) {
    std::optional<std::string> userId;
    db_.write([&](SqlConnection& c) {
        // Testing and marking in one UPDATE lets just one of two simultaneous requests get the
        // row, so a code can't be used twice. Expiry is strict: a code with expires_at 1000
        // already fails at `now` 1000. Unknown, used and expired codes all give the same empty
        // result.
        auto rows = c.run("UPDATE auth_codes SET used = 1 WHERE code_hash = ? AND used = 0 AND expires_at > ? RETURNING user_id",
                          {codeHash, now});
        if (!rows.empty()) userId = rows[0].text(0);
    });
    return userId;
}

// [SECTION] Recovery codes and joined devices

void GameStore::setRecoveryCode(const std::string& userId, const std::string& codeHash, int64_t now) {
    db_.write([&](SqlConnection& c) {
        // user_id is the primary key, so an account has at most one row, and a second code
        // overwrites the first together with its time. `excluded` is the row that the INSERT tried
        // to add.
        c.run("INSERT INTO recovery_codes (user_id, code_hash, created_at) VALUES (?, ?, ?) "
              "ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash, created_at = excluded.created_at",
              {userId, codeHash, now});
    });
}

std::optional<RecoveryCode> GameStore::recoveryCodeOf(const std::string& displayName) {
    std::optional<RecoveryCode> out;
    db_.read([&](SqlConnection& c) {
        // The inner join finds nothing both for an unknown name and for an account without a code,
        // so the caller can't tell the two apart. Names are unique, so there is at most one row.
        auto rows = c.run("SELECT a.user_id, r.code_hash FROM accounts a JOIN recovery_codes r ON r.user_id = a.user_id "
                          "WHERE a.display_name = ?",
                          {displayName});
        if (!rows.empty()) out = RecoveryCode{rows[0].text(0), rows[0].text(1)};
    });
    return out;
}

// `code` is expected to come from `recoveryCodeOf`: its user id and hash must both still match the
// stored row. This method doesn't check the code the player typed, only that the row is unchanged.
GameStore::JoinOutcome GameStore::joinDevice(const RecoveryCode& code, const std::string& deviceId,
                                             const std::string& secretHash, int64_t now) {
    JoinOutcome outcome = JoinOutcome::Joined;
    try {
        db_.write([&](SqlConnection& c) {
            // Comes before the code is deleted, so an attempt with a device id already in use
            // doesn't cost the player the recovery code.
            if (!c.run("SELECT 1 FROM accounts WHERE device_id = ?", {deviceId}).empty() ||
                !c.run("SELECT 1 FROM account_devices WHERE device_id = ?", {deviceId}).empty()) {
                outcome = JoinOutcome::DeviceTaken;
                return;
            }
            // The code goes in the statement that finds it, so it serves one restore even between servers.
            if (c.run("DELETE FROM recovery_codes WHERE user_id = ? AND code_hash = ? RETURNING user_id",
                      {code.userId, code.codeHash})
                    .empty()) {
                outcome = JoinOutcome::CodeGone;
                return;
            }
            // If this insert breaks a constraint, the exception leaves the write and the deletion
            // above is undone with it, so the code still works for another try.
            c.run("INSERT INTO account_devices (device_id, user_id, secret_hash, created_at) VALUES (?, ?, ?, ?)",
                  {deviceId, code.userId, secretHash, now});
        });
    } catch (const ConstraintError&) {
        return JoinOutcome::DeviceTaken;  // another server took the device id in between
    }
    return outcome;
}

// [SECTION] Cloud entries

std::optional<CloudEntry> GameStore::cloudEntry(const std::string& path) {
    std::optional<CloudEntry> out;
    db_.read([&](SqlConnection& c) {
        // The version returned here is the value that `replaceCloudEntry` compares with its
        // `expectedVersion`.
        auto rows = c.run("SELECT owner, version, value FROM cloud_entries WHERE path = ?", {path});
        if (!rows.empty()) out = CloudEntry{rows[0].text(0), rows[0].integer(1), rows[0].text(2)};
    });
    return out;
}

CloudWrite GameStore::createCloudEntry(const std::string& path, const std::string& name, const std::string& owner,
                                       const std::string& value, int64_t now) {
    CloudWrite out;
    db_.write([&](SqlConnection& c) {
        // An existing path is never overwritten here. Its owner gets Conflict with the current
        // version, which is enough to go on with a replace; anyone else gets NotOwner.
        auto existing = c.run("SELECT owner, version FROM cloud_entries WHERE path = ?", {path});
        if (!existing.empty()) {
            out.outcome = existing[0].text(0) == owner ? CloudOutcome::Conflict : CloudOutcome::NotOwner;
            out.version = existing[0].integer(1);
            return;
        }
        // Checks id and name together, in the same write as the insert, so a player who has just
        // been renamed can't create an entry under the former name.
        if (c.run("SELECT 1 FROM accounts WHERE user_id = ? AND display_name = ?", {owner, name}).empty()) {
            out.outcome = CloudOutcome::NotOwner;
            return;
        }
        c.run("INSERT INTO cloud_entries (path, owner, version, value, updated_at) VALUES (?, ?, 1, ?, ?)",
              {path, owner, value, now});
        out = {CloudOutcome::Created, 1};
    });
    return out;
}

CloudWrite GameStore::replaceCloudEntry(const std::string& path, const std::string& owner, int64_t expectedVersion,
                                        const std::string& value, int64_t now) {
    CloudWrite out;
    db_.write([&](SqlConnection& c) {
        // The version in the WHERE clause stops one device from silently overwriting another's
        // save. If the entry is at 4 and two writers both expect 4, the first moves it to 5, and
        // the second matches no row and gets Conflict with version 5.
        auto rows = c.run(
            "UPDATE cloud_entries SET value = ?, version = version + 1, updated_at = ? "
            "WHERE path = ? AND owner = ? AND version = ? RETURNING version",
            {value, now, path, owner, expectedVersion});
        if (!rows.empty()) {
            out = {CloudOutcome::Replaced, rows[0].integer(0)};
            return;
        }
        // Reached only when the UPDATE matched nothing; this looks for the reason, in the order
        // missing, other owner, other version. Only a conflict reports a version, the others leave
        // it at 0.
        auto existing = c.run("SELECT owner, version FROM cloud_entries WHERE path = ?", {path});
        if (existing.empty()) out.outcome = CloudOutcome::Missing;
        else if (existing[0].text(0) != owner) out.outcome = CloudOutcome::NotOwner;
        else out = {CloudOutcome::Conflict, existing[0].integer(1)};
    });
    return out;
}

// [SECTION] Configuration

std::vector<std::pair<std::string, std::string>> GameStore::config() {
    // Uses the standby once `readConfigFrom` has set one, while `setConfig` writes to the primary,
    // so a value just set may take a moment to show up here.
    std::vector<std::pair<std::string, std::string>> out;
    (configReads_ ? *configReads_ : db_).read([&](SqlConnection& c) {
        out.clear();  // read again on the primary when the standby failed midway
        for (auto& r : c.run("SELECT key, value FROM config ORDER BY key")) out.emplace_back(r.text(0), r.text(1));
    });
    return out;
}

void GameStore::setConfig(const std::string& key, const std::string& jsonValue, int64_t now) {
    // Adds the key or replaces its value. The text is stored as given, so it must already be valid
    // JSON: a string needs its own quotes, as in the rows of the first migration.
    db_.write([&](SqlConnection& c) {
        c.run("INSERT INTO config (key, value, updated_at) VALUES (?, ?, ?) "
              "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
              {key, jsonValue, now});
    });
}

// [SECTION] Events and scores

void GameStore::appendEvents(const std::string& client, const std::optional<std::string>& userId,
                             const std::vector<Event>& events) {
    // Events may come from a client that isn't signed in; the user_id column allows NULL for them.
    SqlValue user = userId ? SqlValue(*userId) : SqlValue();
    // The batch is stored whole or not at all. Each event's day comes from its own time, so a
    // batch that spans midnight UTC is split over two days.
    db_.write([&](SqlConnection& c) {
        for (const auto& e : events)
            c.run("INSERT INTO events (at_ms, day, client, user_id, name) VALUES (?, ?, ?, ?, ?)",
                  {e.atMs, utcDay(e.atMs), client, user, e.name});
    });
}

int64_t GameStore::addScore(const std::string& userId, const std::string& board, int64_t score,
                            const std::optional<std::string>& mode, int64_t nowMs) {
    // Every game is kept as a row, not just the best one. The maximum is read after the insert and
    // so includes this game: after a 300, a new 200 still returns 300.
    int64_t best = score;
    SqlValue modeValue = mode ? SqlValue(*mode) : SqlValue();
    db_.write([&](SqlConnection& c) {
        c.run("INSERT INTO scores (user_id, board, score, mode, at_ms, day) VALUES (?, ?, ?, ?, ?, ?)",
              {userId, board, score, modeValue, nowMs, utcDay(nowMs)});
        auto rows = c.run("SELECT MAX(score) FROM scores WHERE user_id = ? AND board = ?", {userId, board});
        if (!rows.empty()) best = rows[0].integer(0);
    });
    return best;
}

std::vector<LeaderboardEntry> GameStore::leaderboard(const std::string& board, int limit) {
    std::vector<LeaderboardEntry> out;
    db_.read([&](SqlConnection& c) {
        // Grouping by account gives each player one line. With 900 and 700 from one player and 800
        // from another, the list is 900, 800. Equal scores are ordered by name, so the order
        // doesn't change between calls.
        auto rows = c.run(
            "SELECT a.display_name, MAX(s.score) AS best FROM scores s JOIN accounts a ON a.user_id = s.user_id "
            "WHERE s.board = ? GROUP BY a.user_id, a.display_name ORDER BY best DESC, a.display_name LIMIT ?",
            {board, static_cast<int64_t>(limit)});
        for (auto& r : rows) out.push_back({r.text(0), r.integer(1)});
    });
    return out;
}

Report GameStore::report(int days, int64_t nowMs) {
    Report rep;
    std::map<std::string, size_t> dayIndex;
    // Adds a line for each day before any query, so days without activity show up as zeros. For
    // `days` 3 the offsets are 2, 1 and 0 times 86400000 ms, one day each, which puts the oldest
    // first. `dayIndex` maps a day's text to its place.
    for (int i = days - 1; i >= 0; --i) {
        DailyFigures d;
        d.day = utcDay(nowMs - static_cast<int64_t>(i) * 86400000);
        dayIndex[d.day] = rep.days.size();
        rep.days.push_back(d);
    }
    // Needs `days` to be at least 1, since `front()` on an empty list is undefined.
    const std::string first = rep.days.front().day;
    db_.read([&](SqlConnection& c) {
        // Players are counted as distinct clients, signed in or not. The query has no upper limit,
        // so rows dated after the last day of the report can come back; the lookup in `dayIndex`
        // drops them here and in the loops below.
        for (auto& r : c.run("SELECT day, COUNT(DISTINCT client) FROM events WHERE day >= ? GROUP BY day", {first}))
            if (auto it = dayIndex.find(r.text(0)); it != dayIndex.end()) rep.days[it->second].players = r.integer(1);
        // One row per day and mode. Scores without a mode come back as '' and are counted as other
        // games, as is any mode not named below.
        for (auto& r : c.run("SELECT day, COALESCE(mode, ''), COUNT(*), MAX(score), SUM(score) FROM scores "
                             "WHERE day >= ? GROUP BY day, mode", {first})) {
            auto it = dayIndex.find(r.text(0));
            if (it == dayIndex.end()) continue;
            DailyFigures& d = rep.days[it->second];
            const std::string& mode = r.text(1);
            int64_t games = r.integer(2);
            (mode == "classic" ? d.classicGames : mode == "arcade" ? d.arcadeGames : mode == "zen" ? d.zenGames : d.otherGames) += games;
            int64_t all = d.classicGames + d.arcadeGames + d.zenGames + d.otherGames;
            // `all` already includes this row's games, so the old mean times `all - games` gives
            // back the earlier sum. Two games totalling 300 give a mean of 150; one more game of
            // 600 then gives (150 * 2 + 600) / 3 = 300. A group has at least one row, so `all` is
            // never 0.
            d.meanScore = (d.meanScore * static_cast<double>(all - games) + static_cast<double>(r.integer(4))) / static_cast<double>(all);
            d.bestScore = std::max(d.bestScore, r.integer(3));
        }
        std::map<std::string, std::vector<int64_t>> byName;
        for (auto& r : c.run("SELECT name, day, COUNT(*) FROM events WHERE day >= ? GROUP BY name, day", {first})) {
            auto it = dayIndex.find(r.text(1));
            if (it == dayIndex.end()) continue;
            auto& counts = byName[r.text(0)];
            // Sizes the list on the name's first row, filling it with zeros for days without that
            // event; on later rows it changes nothing. A plain assignment is enough after it, as
            // the query gives one row per name and day.
            counts.resize(rep.days.size());
            counts[it->second] = r.integer(2);
        }
        for (auto& [name, counts] : byName) {
            int64_t total = 0;
            for (auto n : counts) total += n;
            rep.eventCounts.emplace_back(name, total);
            rep.eventsByDay.emplace_back(name, counts);
        }
        // The map hands names over in alphabetical order and the stable sort keeps that order
        // between equal totals: a 5, b 9, c 5 becomes b, a, c. `eventsByDay` stays alphabetical,
        // so the two lists must be matched by name, not by position.
        std::stable_sort(rep.eventCounts.begin(), rep.eventCounts.end(), [](auto& a, auto& b) { return a.second > b.second; });
    });
    return rep;
}

}  // namespace zest::server
