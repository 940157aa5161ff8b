/*
 * Turns secrets into the forms the server stores and checks them again, with libsodium doing the
 * cryptography. Long random keys go through one fast digest, while typed secrets go through
 * Argon2id, which a semaphore rations across threads. verifyKey tells the two stored forms apart
 * by their prefix and hands over to the matching check. init must have succeeded before the other
 * methods are used.
 */
#include "server/Crypto.hpp"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>
#include <vector>

namespace zest::server {

namespace {

// Each slow hash takes this much memory; at most two run at once, so a burst of them stays small.
constexpr size_t kHashMemory = 19u * 1024 * 1024;
constexpr unsigned long long kHashPasses = 2;
// Hashing and checking draw on the same two slots, so a third caller blocks in acquire until one
// is released.
std::counting_semaphore<2> hashSlots(2);
// A device secret's stored form begins so; a slow hash of an older account, with "$argon2id$".
constexpr std::string_view kKeyHashPrefix = "sha256:";

std::string base64(const unsigned char* data, size_t n) {
    // The length macro counts the closing zero, at which the returned string ends: 32 bytes need
    // 43 characters and that zero, so 44.
    std::vector<char> out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_URLSAFE_NO_PADDING));
    sodium_bin2base64(out.data(), out.size(), data, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return std::string(out.data());
}

}  // namespace

bool Crypto::init() { return sodium_init() >= 0; }

std::string Crypto::randomText(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    randombytes_buf(buf.data(), buf.size());
    return base64(buf.data(), buf.size());
}

std::string Crypto::slowHash(std::string_view secret) {
    char out[crypto_pwhash_STRBYTES];
    hashSlots.acquire();
    int rc = crypto_pwhash_str(out, secret.data(), secret.size(), kHashPasses, kHashMemory);
    hashSlots.release();
    // Thrown only once the slot is released: thrown before that, it would lose the slot for good.
    if (rc != 0) throw std::runtime_error("out of memory while hashing a secret");
    return out;
}

bool Crypto::verifySlowHash(std::string_view hash, std::string_view secret) {
    // libsodium wants a zero-terminated string, which a string_view does not promise, hence the
    // copy.
    std::string h(hash);
    hashSlots.acquire();
    int rc = crypto_pwhash_str_verify(h.c_str(), secret.data(), secret.size());
    hashSlots.release();
    return rc == 0;
}

std::string Crypto::keyHash(std::string_view key) { return std::string(kKeyHashPrefix) + sha256Hex(key); }

bool Crypto::isKeyHash(std::string_view stored) { return stored.substr(0, kKeyHashPrefix.size()) == kKeyHashPrefix; }

bool Crypto::verifyKey(std::string_view stored, std::string_view key) {
    if (isKeyHash(stored)) return equal(stored, keyHash(key));
    return verifySlowHash(stored, key);
}

std::string Crypto::sha256Hex(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string Crypto::mac(std::string_view key, std::string_view message) {
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&state, out);
    return base64(out, sizeof out);
}

bool Crypto::equal(std::string_view a, std::string_view b) {
    // sodium_memcmp reads the same number of bytes from both sides, so unequal lengths must end
    // here.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zest::server
