/*
 * Reads and makes the key file, checking the opened descriptor rather than the path, so the file
 * cannot be swapped between the check and the read.
 */
#include "server/KeyFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zest::server {

std::string readKeyFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw std::runtime_error("the key file " + path + " cannot be read: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("the key file " + path + " is not a regular file");
    }
    // 077 covers the bits of group and others: mode 0640 leaves 040 and is refused, 0600 leaves 0.
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        throw std::runtime_error("the key file " + path + " may be read or written by others: chmod 600 " + path);
    }
    std::string text;
    char buf[512];
    // Stops after about 4 KiB, so a large file is not read whole.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096;) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // The key is the first line, without trailing spaces or a carriage return.
    if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.size() < 32) throw std::runtime_error("the key file " + path + " holds no key of at least 32 characters");
    return text;
}

void writeKeyFile(const std::string& path, const std::string& key) {
    // O_EXCL fails when the file exists, so a key in use is not overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("the key file " + path + " cannot be made: " + std::strerror(errno));
    std::string line = key + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A half-written file would make the next try fail on O_EXCL, so it is removed.
    if (!ok) {
        ::unlink(path.c_str());
        throw std::runtime_error("the key file " + path + " could not be written");
    }
}

}  // namespace zest::server
