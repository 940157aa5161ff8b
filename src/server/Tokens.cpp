/*
 * Builds signed tokens and checks them, keeping no state besides the key: verify() recomputes the
 * signature that issue() appended and only then reads the fields.
 */
#include "server/Tokens.hpp"

#include <charconv>

#include "server/Crypto.hpp"

namespace zest::server {

std::string Tokens::issue(TokenKind kind, const std::string& userId, int64_t expiresAt) const {
    std::string body = std::string(1, static_cast<char>(kind)) + "." + userId + "." + std::to_string(expiresAt);
    return body + "." + Crypto::mac(key_, body);
}

std::optional<TokenClaims> Tokens::verify(std::string_view token, int64_t now) const {
    // Bounds the input before the signature is computed; a user id must be short enough for its
    // token to fit.
    if (token.size() > 256) return std::nullopt;
    size_t last = token.rfind('.');
    if (last == std::string_view::npos) return std::nullopt;
    std::string_view body = token.substr(0, last);
    if (!Crypto::equal(Crypto::mac(key_, body), token.substr(last + 1))) return std::nullopt;
    size_t a = body.find('.');
    size_t b = body.rfind('.');
    // In `g.u7.2000` the dots are at 1 and 4, so the id is `u7`. Taking the first and last dot
    // lets an id contain dots; an empty id fails.
    if (a != 1 || b <= a + 1) return std::nullopt;
    TokenClaims claims;
    if (body[0] == 'g') claims.kind = TokenKind::Game;
    else if (body[0] == 'a') claims.kind = TokenKind::Auth;
    else return std::nullopt;
    claims.userId = std::string(body.substr(a + 1, b - a - 1));
    auto exp = body.substr(b + 1);
    auto [p, ec] = std::from_chars(exp.data(), exp.data() + exp.size(), claims.expiresAt);
    if (ec != std::errc() || p != exp.data() + exp.size()) return std::nullopt;
    if (claims.expiresAt <= now) return std::nullopt;
    return claims;
}

}  // namespace zest::server
