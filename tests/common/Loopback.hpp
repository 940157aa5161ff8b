#pragma once
// Sockets on the loopback address for the tests' small servers and clients: a listening socket on a
// port the system chose, a free port, a connection, and one HTTP request read from a connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace zest::testing {

inline sockaddr_in loopbackAddress(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

/// A socket bound to 127.0.0.1 at a port the system chose, which it puts in `port`.
inline int bindLoopback(int& port, bool reuseAddress = false) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (reuseAddress) {
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    sockaddr_in a = loopbackAddress(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

/// A socket listening on 127.0.0.1 at a port the system chose, which it puts in `port`.
inline int listenOnLoopback(int backlog, int& port, bool reuseAddress = false) {
    int fd = bindLoopback(port, reuseAddress);
    ::listen(fd, backlog);
    return fd;
}

/// A loopback port nothing listens on (bound for a moment, then released).
inline int freeLoopbackPort() {
    int port = 0;
    ::close(bindLoopback(port));
    return port;
}

/// A socket connected to 127.0.0.1:`port`, or -1 when nothing accepts there.
inline int connectToLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopbackAddress(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

/// The head and, by its Content-Length, the body of one request read from `c` (what arrived when
/// the connection closes early).
inline std::string readHttpRequest(int c) {
    std::string got;
    char buf[8192];
    for (;;) {
        size_t head = got.find("\r\n\r\n");
        if (head != std::string::npos) {
            size_t length = 0;
            size_t at = got.find("Content-Length: ");
            if (at != std::string::npos && at < head) length = std::stoul(got.substr(at + 16));
            if (got.size() >= head + 4 + length) return got;
        }
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) return got;
        got.append(buf, size_t(n));
    }
}

}  // namespace zest::testing
