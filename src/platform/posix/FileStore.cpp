#include "platform/posix/FileStore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/LogSink.hpp"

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

// Reads a whole file; on failure returns false with errno's reason in `err`.
bool readFile(const std::string& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        err = EISDIR;
        return false;
    }
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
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

FileStore::FileStore(std::string path, LogSink* log) : path_(std::move(path)), log_(log) { open(); }

void FileStore::report(const std::string& line) {
    if (log_) log_->write(line, true);
}

void FileStore::removeStrayTemporaries() {
    // A save that was killed half-way leaves its temporary file; the store file itself is intact.
    std::string dirName = directoryOf(path_);
    size_t slash = path_.rfind('/');
    std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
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

void FileStore::open() {
    removeStrayTemporaries();
    std::string text;
    int err = 0;
    if (!readFile(path_, text, err)) {
        if (err == ENOENT) return;  // first run: an empty store
        setAside("cannot be read (" + errorText(err) + ")");
        return;
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        setAside(text.empty() ? "is empty" : "is not valid JSON");
        return;
    }
    if (!j.is_object()) {
        setAside("is not a JSON object");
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
        std::string candidate = path_ + ".corrupt-" + std::to_string(n);
        if (exists(candidate)) continue;
        if (::rename(path_.c_str(), candidate.c_str()) == 0) {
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
    report("Could not save store file " + path_ + ": " + step + " failed (" + errorText(err) + ")");
    return false;
}

bool FileStore::flush() {
    if (!writable_) {
        report("Store file " + path_ + " was not saved: the unreadable file found at start is still in its place");
        return false;
    }
    if (!dirty_) return true;

    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    // Values are UTF-8 text; an invalid byte is replaced rather than failing the whole save.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::string tmpl = path_ + ".tmp-XXXXXX";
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
    if (::rename(tmpl.c_str(), path_.c_str()) != 0) return fail("renaming", errno, tmpl);

    // Make the rename itself durable. Some file systems cannot sync a directory; that is no error.
    int dir = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS) {
            int err = errno;
            ::close(dir);
            return fail("syncing the directory", err, {});
        }
        ::close(dir);
    }
    dirty_ = false;
    return true;
}

}  // namespace zest
