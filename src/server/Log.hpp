#pragma once
// The server's log: one line per event on standard error, with a UTC time. Callers never pass a
// token, code, secret, request body or record content.
#include <string_view>

namespace zest::server {

void log(std::string_view line);

}  // namespace zest::server
