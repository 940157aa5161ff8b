#pragma once
// Signed session tokens: `<kind>.<user id>.<expiry>.<signature>`, the signature an HMAC of the rest
// under the server's key. Nothing is stored per session, so every server that shares the key (it
// lives in the database) accepts every token, until it expires.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zest::server {

enum class TokenKind : char { Game = 'g', Auth = 'a' };

struct TokenClaims {
    TokenKind kind = TokenKind::Game;
    std::string userId;
    int64_t expiresAt = 0;  ///< Unix seconds
};

class Tokens {
public:
    explicit Tokens(std::string key) : key_(std::move(key)) {}
    std::string issue(TokenKind kind, const std::string& userId, int64_t expiresAt) const;
    /// The claims of a well-formed, correctly signed token that has not expired at `now`.
    std::optional<TokenClaims> verify(std::string_view token, int64_t now) const;

private:
    std::string key_;
};

}  // namespace zest::server
