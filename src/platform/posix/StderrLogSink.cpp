/*
 * Writes by length, because a string_view need not end in a null byte.
 */
#include "platform/posix/StderrLogSink.hpp"

#include <cstdio>

namespace zest {

void StderrLogSink::write(std::string_view line, bool error) {
    if (error) std::fputs("error: ", stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace zest
