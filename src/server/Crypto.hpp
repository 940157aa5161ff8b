#pragma once
// The few cryptographic steps of the server, all from libsodium: random identifiers, the stored
// forms of device secrets (long random keys) and of recovery codes (short, typed by people), digests
// and message authentication for session tokens.
#include <string>
#include <string_view>

namespace zest::server {

class Crypto {
public:
    /// Initialises libsodium; false when it cannot run (no randomness).
    static bool init();
    /// `bytes` random bytes as URL-safe base64 without padding.
    static std::string randomText(size_t bytes);
    /// A slow, salted hash (Argon2id, libsodium's string form), for a short secret a person types:
    /// a copy of the database must not let anyone find it by trying.
    static std::string slowHash(std::string_view secret);
    static bool verifySlowHash(std::string_view hash, std::string_view secret);
    /// The stored form of a long random key (a device secret): "sha256:" and its SHA-256 in
    /// hexadecimal. Nobody finds a random key of 192 bits or more from its digest, so the hash may
    /// be fast.
    static std::string keyHash(std::string_view key);
    /// Whether `stored` is in the form of `keyHash` (and not a slow hash kept from before).
    static bool isKeyHash(std::string_view stored);
    /// Checks `key` against its stored form: a `keyHash` compared in constant time, or a slow hash.
    static bool verifyKey(std::string_view stored, std::string_view key);
    /// SHA-256 of `text` in hexadecimal.
    static std::string sha256Hex(std::string_view text);
    /// HMAC-SHA-256 of `message` under `key`, URL-safe base64.
    static std::string mac(std::string_view key, std::string_view message);
    /// Compares two texts in time that depends only on their lengths.
    static bool equal(std::string_view a, std::string_view b);
};

}  // namespace zest::server
