#pragma once
// The server's own view of an HTTP exchange, free of the HTTP library: the handlers read a
// `Request` and fill a `Response`; `HttpServer` turns them into bytes on the wire.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zest::server {

struct Header {
    std::string name;   ///< lower case in requests
    std::string value;
};

struct Request {
    std::string method;         ///< "GET", "POST", ...
    std::string path;           ///< the target without its query, still percent-encoded
    std::string query;          ///< after '?', or ""
    std::vector<Header> headers;
    std::string body;
    std::string remoteAddress;
    std::string peerAddress;    ///< the connection's own address, whatever X-Forwarded-For says
    bool forwarded = false;     ///< the request carries X-Forwarded-For (it came through a proxy)

    /// The value of a header by its lower-case name, or "" when absent.
    std::string_view header(std::string_view lowerName) const;
    /// The value of a query parameter, or "" when absent (not percent-decoded).
    std::string queryValue(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::vector<Header> headers;
    std::string body;
    /// Shared content sent instead of `body` (a cached file), from `offset` for `length` bytes.
    std::shared_ptr<const std::string> shared;
    size_t offset = 0;
    size_t length = 0;

    /// Set by a handler that answers later: the HTTP layer calls it once, at once, with the
    /// function that sends the answer, which may then be called from any thread.
    std::function<void(std::function<void(Response)>)> later;

    void set(std::string name, std::string value);
    /// A JSON answer: status, content type and the text.
    void json(int status, std::string text);
    /// `{"error": message}` with the status.
    void error(int status, std::string_view message);
    std::string_view content() const;
};

/// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

/// Percent-decodes a URL path segment or path; nothing when an escape is malformed or decodes to
/// a NUL byte.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace zest::server
