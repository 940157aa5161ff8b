#pragma once
// A key-value store kept in one file: a JSON object of string values.
//
// Opening: temporary files of saves that were cut short are removed. A missing file is an empty
// store. A file that cannot be read, is larger than kMaxFileBytes, is not a JSON object of strings,
// or holds a key twice (one of its values would be lost), is reported as an error line to the log
// and moved aside to "<file>.corrupt-<n>" (the first free n), and the store starts empty, so nothing
// is ever overwritten without a copy. If it cannot be moved aside either, the store starts empty and
// refuses to flush over it. Only regular files are read: a FIFO, a device or a socket in the file's
// place is left alone (never read, moved or written) and the store starts empty and unwritable.
// A symbolic link is followed: the file it names is read, kept aside and replaced, and the link
// stays a link.
//
// Flushing writes the whole store atomically: a temporary file in the same directory is written and
// synced, renamed over the file, and the directory is synced. A reader sees the old or the new file,
// never half of one.
#include <map>
#include <string>

#include "platform/KeyValueStore.hpp"

namespace zest {

class LogSink;

class FileStore : public KeyValueStore {
public:
    /// Opens the store at `path`; problems go to `log` (may be null).
    FileStore(std::string path, LogSink* log);
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    /// Makes this store the one writer of its file: an advisory lock (flock) on "<file>.lock", held
    /// until the store goes, so a second copy of the game on the same file can tell. False when
    /// another process holds it; true, with a log line, when the lock file cannot be made (then no
    /// copy can tell, and each saves as before).
    bool takeWriterLock();
    /// From now on nothing is written to the file: every flush is refused, saying `why`.
    void writeNothing(std::string why);

    std::optional<std::string> get(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;
    /// Writes the file if anything changed since the last flush; false (and a log line) on failure.
    bool flush() override;
    std::vector<std::string> keys() const override;
    std::string failure() const override { return failure_; }

    /// Files larger than this are not read: they are kept aside as damaged.
    static constexpr size_t kMaxFileBytes = size_t(16) << 20;

    const std::string& path() const { return path_; }
    /// Where a bad file found at open was moved, or "" if there was none.
    const std::string& keptAside() const { return keptAside_; }

private:
    void open();
    void removeStrayTemporaries();
    void setAside(const std::string& problem);
    void refuse(const std::string& problem);
    void report(const std::string& line);
    bool fail(const std::string& step, int err, const std::string& tmp);

    std::string path_;
    std::string file_;  // path_ with its symbolic links followed: the file read and written
    LogSink* log_;
    std::map<std::string, std::string, std::less<>> values_;
    std::string keptAside_;
    bool dirty_ = false;
    std::string failure_;     // why the last flush was refused, for the player
    std::string writeNothing_;  // why no flush writes (another copy of the game owns the file)
    int lockFd_ = -1;
    bool writable_ = true;
};

}  // namespace zest
