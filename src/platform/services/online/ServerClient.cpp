/*
 * Turns the online services' calls into HTTP requests with JSON headers and an optional bearer
 * token, and failed calls into one line of text. `call` appends the path to the base address as it
 * is, so the path brings its own leading slash and its variable parts need `encodeSegment`
 * beforehand. The installation id is a random token that is stored once and then reused.
 */
#include "platform/services/online/ServerClient.hpp"

#include "platform/services/online/AnswerJson.hpp"
#include <random>

namespace zest::services::online {

using nlohmann::json;

void ServerClient::call(const std::string& method, const std::string& path, const std::string& jsonBody,
                        const std::string& token, std::function<void(const HttpResult&)> done, HttpHeaders headers) {
    HttpRequest r;
    r.method = method;
    r.url = base_ + path;
    r.timeoutSeconds = timeoutSeconds;
    r.headers = std::move(headers);
    r.headers.emplace_back("Accept", "application/json");
    if (!jsonBody.empty()) {
        r.headers.emplace_back("Content-Type", "application/json");
        r.body = jsonBody;
    }
    if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
    http_.send(r, std::move(done));
}

std::string ServerClient::failure(const HttpResult& r) {
    if (!r.ok) return "the server did not answer (" + (r.error.empty() ? std::string("no connection") : r.error) + ")";
    std::string text = textField(readAnswer(r.body), "error");
    // The server's own words, kept to one short printable line.
    std::string clean;
    for (char c : text.substr(0, 200)) clean += (unsigned char)c < 0x20 ? ' ' : c;
    // A 2xx answer gets here when the caller could not use its body, so it must not be worded as a
    // refusal.
    if (r.status >= 200 && r.status < 300) return unreadable("status " + std::to_string(r.status));
    return "the server refused the request (" + std::to_string(r.status) + (clean.empty() ? "" : ": " + clean) + ")";
}

std::string ServerClient::unreadable(std::string_view what) {
    return "the server's answer is not what was expected (" + std::string(what) + ")";
}

std::string ServerClient::encodeSegment(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so bytes from 0x80 up give valid indexes into `hex`: a space becomes "%20"
    // and the bytes C3 A9 become "%C3%A9".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                     c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ServerClient::randomToken(size_t n) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::random_device device;  // the system's random source, not a seeded generator
    std::string out;
    out.reserve(n);
    while (out.size() < n) {
        // One 32-bit draw gives five characters of six bits each, and the last two bits are
        // dropped; 22 characters take five draws.
        uint32_t bits = device();
        for (int i = 0; i < 5 && out.size() < n; ++i, bits >>= 6) out += alphabet[bits & 63];
    }
    return out;
}

std::string ServerClient::installId() {
    std::optional<std::string> id = store_.get(keys::kInstallId);
    // A stored id of another length or with other characters is replaced as if it were missing. A
    // new one has 22 characters of the same alphabet, so it passes this check at the next launch.
    if (id && id->size() >= 8 && id->size() <= 128 && id->find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos)
        return *id;
    std::string made = randomToken(22);
    store_.set(keys::kInstallId, made);
    return made;
}

}  // namespace zest::services::online
