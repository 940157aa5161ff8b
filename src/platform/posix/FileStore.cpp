#include "platform/posix/FileStore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <nlohmann/json.hpp>

#include "platform/LogSink.hpp"
#include "platform/JsonNesting.hpp"

namespace zest {

namespace {

std::string errorText(int err) { return std::strerror(err); }

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Follows symbolic links from `path` to the file they name (which need not exist yet). False when
// the links go round or run too deep.
bool resolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[4096];
        ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0) return true;  // not a link (or missing): this is the file
        std::string next(buf, size_t(n));
        if (next.empty() || next[0] != '/') next = directoryOf(target) + "/" + next;
        target = next;
    }
    return false;
}

enum class Read { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads a whole regular file of at most `limit` bytes. Anything else (a FIFO, a device, a socket)
// is never read: opening does not wait for a writer, and nothing is read from it.
Read readFile(const std::string& path, size_t limit, std::string& out, int& err, mode_t& type) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? Read::Missing : Read::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return Read::Failed;
    }
    type = st.st_mode & S_IFMT;
    Read result = Read::Ok;
    if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
        result = Read::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        result = Read::NotRegular;
    } else if (uint64_t(st.st_size) > limit) {
        result = Read::TooLarge;
    }
    char buf[16384];
    while (result == Read::Ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            result = Read::Failed;
        } else if (n == 0) {
            break;
        } else {
            out.append(buf, size_t(n));
            if (out.size() > limit) result = Read::TooLarge;  // grew while being read
        }
    }
    ::close(fd);
    return result;
}

// A refused save in the player's words.
std::string reasonFor(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "storage is full";
        case EROFS: return "storage is read-only";
        case EACCES:
        case EPERM: return "storage is not writable";
        case ENOENT: return "the save folder is missing";
        default: return "storage failed (" + errorText(err) + ")";
    }
}

const char* kindOf(mode_t type) {
    switch (type) {
        case S_IFIFO: return "a FIFO";
        case S_IFCHR: return "a character device";
        case S_IFBLK: return "a block device";
        case S_IFSOCK: return "a socket";
        default: return "not a regular file";
    }
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

}  // namespace

FileStore::FileStore(std::string path, LogSink* log) : path_(std::move(path)), file_(path_), log_(log) { open(); }

FileStore::~FileStore() {
    if (lockFd_ >= 0) ::close(lockFd_);  // lets the lock go
}

bool FileStore::takeWriterLock() {
    if (lockFd_ >= 0) return true;
    // The lock lives on a file of its own: the store file itself is replaced by every flush.
    std::string lockPath = file_ + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        report("Store file " + path_ + ": the lock file " + lockPath + " cannot be made (" + errorText(errno) +
               "); a second copy of the game on this file would not be noticed");
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void FileStore::writeNothing(std::string why) { writeNothing_ = std::move(why); }

void FileStore::report(const std::string& line) {
    if (log_) log_->write(line, true);
}

void FileStore::removeStrayTemporaries() {
    // A save that was killed half-way leaves its temporary file; the store file itself is intact.
    std::string dirName = directoryOf(file_);
    size_t slash = file_.rfind('/');
    std::string base = slash == std::string::npos ? file_ : file_.substr(slash + 1);
    std::string prefix = base + ".tmp-";
    DIR* dir = ::opendir(dirName.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((dirName + "/" + name).c_str());
    }
    ::closedir(dir);
}

void FileStore::refuse(const std::string& problem) {
    writable_ = false;
    report("Store file " + path_ + " " + problem + "; started an empty store that will not be written to it");
}

void FileStore::open() {
    // A link is followed: the file it names is read, kept aside and replaced; the link stays.
    if (!resolveLinks(path_, file_)) {
        file_ = path_;
        refuse("is a symbolic link that goes round or runs too deep");
        return;
    }
    removeStrayTemporaries();
    std::string text;
    int err = 0;
    mode_t type = 0;
    switch (readFile(file_, kMaxFileBytes, text, err, type)) {
        case Read::Ok: break;
        case Read::Missing: return;  // first run: an empty store
        case Read::NotRegular:
            // Not ours to move: a device or a pipe stays where it is, and nothing is written to it.
            refuse(std::string("is ") + kindOf(type) + (file_ != path_ ? " (" + file_ + ")" : "") +
                   ", not a regular file");
            return;
        case Read::TooLarge:
            setAside("is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
            return;
        case Read::Failed:
            setAside("cannot be read (" + errorText(err) + ")");
            return;
    }
    if (!jsonNestingWithin(text)) {
        setAside("has " + jsonTooDeep("JSON that"));
        return;
    }
    // The same key twice: one of the copies would be lost, and which is right cannot be known.
    std::set<std::string> seen;
    std::string twice;
    auto keys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && twice.empty() &&
            !seen.insert(parsed.get<std::string>()).second)
            twice = parsed.get<std::string>();
        return true;
    };
    auto j = nlohmann::json::parse(text, keys, false);
    if (j.is_discarded()) {
        setAside(text.empty() ? "is empty" : "is not valid JSON");
        return;
    }
    if (!j.is_object()) {
        setAside("is not a JSON object");
        return;
    }
    if (!twice.empty()) {
        setAside("has the key \"" + twice + "\" twice");
        return;
    }
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) {
            setAside("has a value that is not a string (key \"" + k + "\")");
            return;
        }
        values_[k] = v.get<std::string>();
    }
}

void FileStore::setAside(const std::string& problem) {
    values_.clear();
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = file_ + ".corrupt-" + std::to_string(n);
        if (exists(candidate)) continue;
        if (::rename(file_.c_str(), candidate.c_str()) == 0) {
            keptAside_ = candidate;
            report("Store file " + path_ + " " + problem + "; kept it as " + candidate + " and started an empty store");
            return;
        }
        int err = errno;
        writable_ = false;
        report("Store file " + path_ + " " + problem + " and could not be moved aside (" + errorText(err) +
               "); started an empty store that will not be written over it");
        return;
    }
    writable_ = false;
    report("Store file " + path_ + " " + problem + " and no free name was left to keep it aside; started an empty "
           "store that will not be written over it");
}

std::optional<std::string> FileStore::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool FileStore::set(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::string(value));
    else if (it->second != value)
        it->second.assign(value);
    else
        return true;
    dirty_ = true;
    return true;
}

bool FileStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return true;
    values_.erase(it);
    dirty_ = true;
    return true;
}

std::vector<std::string> FileStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

bool FileStore::fail(const std::string& step, int err, const std::string& tmp) {
    if (!tmp.empty()) ::unlink(tmp.c_str());
    failure_ = reasonFor(err);
    report("Could not save store file " + path_ + ": " + step + " failed (" + errorText(err) + ")");
    return false;
}

bool FileStore::flush() {
    if (!writeNothing_.empty()) {
        failure_ = writeNothing_;
        return false;
    }
    if (!writable_) {
        failure_ = "the save file cannot be replaced";
        report("Store file " + path_ + " was not saved: the unreadable file found at start is still in its place");
        return false;
    }
    if (!dirty_) return true;

    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    // Values are UTF-8 text; an invalid byte is replaced rather than failing the whole save.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::string tmpl = file_ + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail("creating a temporary file", errno, {});
    if (!writeAll(fd, text)) {
        int err = errno;
        ::close(fd);
        return fail("writing", err, tmpl);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("syncing", err, tmpl);
    }
    if (::close(fd) != 0) return fail("closing", errno, tmpl);
    if (::rename(tmpl.c_str(), file_.c_str()) != 0) return fail("renaming", errno, tmpl);

    // Make the rename itself durable. Some file systems cannot sync a directory; that is no error.
    int dir = ::open(directoryOf(file_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS) {
            int err = errno;
            ::close(dir);
            return fail("syncing the directory", err, {});
        }
        ::close(dir);
    }
    dirty_ = false;
    failure_.clear();
    return true;
}

}  // namespace zest
