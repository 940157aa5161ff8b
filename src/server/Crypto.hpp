#pragma once
// The few cryptographic steps of the server, all from libsodium: random identifiers, the slow hash
// of device secrets, digests and message authentication for session tokens.
#include <string>
#include <string_view>

namespace zest::server {

class Crypto {
public:
    /// Initialises libsodium; false when it cannot run (no randomness).
    static bool init();
    /// `bytes` random bytes as URL-safe base64 without padding.
    static std::string randomText(size_t bytes);
    /// A slow, salted hash of a device secret (Argon2id), in libsodium's string form.
    static std::string hashSecret(std::string_view secret);
    static bool verifySecret(std::string_view hash, std::string_view secret);
    /// SHA-256 of `text` in hexadecimal.
    static std::string sha256Hex(std::string_view text);
    /// HMAC-SHA-256 of `message` under `key`, URL-safe base64.
    static std::string mac(std::string_view key, std::string_view message);
    /// Compares two texts in time that depends only on their lengths.
    static bool equal(std::string_view a, std::string_view b);
};

}  // namespace zest::server
