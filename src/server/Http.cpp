/*
 * Looks up parts of a request, builds the answer's headers and body, and converts text to JSON
 * strings and from percent-encoding. A response holds its body either as its own text or as a
 * slice of a shared string, and `content` picks the shared one when there is one.
 */
#include "server/Http.hpp"

#include <cstdio>

namespace zest::server {

// Compares exactly, so the stored names must be lower-case too. The first of several equal headers
// wins, and a missing one looks like an empty one.
std::string_view Request::header(std::string_view lowerName) const {
    for (const auto& h : headers)
        if (h.name == lowerName) return h.value;
    return {};
}

std::string Request::queryValue(std::string_view name) const {
    std::string_view q = query;
    while (!q.empty()) {
        size_t amp = q.find('&');
        std::string_view part = q.substr(0, amp);
        size_t eq = part.find('=');
        // Without a '=', `eq` is npos and the whole part is the name. The value is returned still
        // percent-encoded.
        if (part.substr(0, eq) == name) return eq == std::string_view::npos ? "" : std::string(part.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return {};
}

void Response::set(std::string name, std::string value) {
    for (auto& h : headers)
        if (h.name == name) {
            h.value = std::move(value);
            return;
        }
    headers.push_back({std::move(name), std::move(value)});
}

void Response::json(int s, std::string text) {
    status = s;
    set("Content-Type", "application/json");
    body = std::move(text);
    // Without this, `content` would go on returning an earlier shared body instead of the JSON.
    shared.reset();
}

void Response::error(int s, std::string_view message) { json(s, "{\"error\":" + jsonString(message) + "}"); }

std::string_view Response::content() const {
    if (shared) return std::string_view(*shared).substr(offset, length);
    return body;
}

std::string jsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // As a signed char, a UTF-8 byte above 0x7f would be negative and be escaped as a control
        // character.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // An escape cut short by the end of the text, such as "%4", counts as invalid, and so
            // does "%00" below.
            int hi = i + 1 < text.size() ? hex(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? hex(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            char decoded = static_cast<char>(hi * 16 + lo);
            if (decoded == '\0') return std::nullopt;
            out += decoded;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace zest::server
