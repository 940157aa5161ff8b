#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace zest {

class Http;

/// The whole `zest-sim` program: reads the options (without the program name), then commands from
/// `in` or the script file, and writes replies to `out` and problems to `err`. Returns the exit
/// code: 0 after "quit" or the end of the input, 1 when the store could not be flushed at the end,
/// 2 for a bad command line or an option whose file cannot be used. `network` is the HTTP client for
/// a game server (--server); null where the build has none.
int runSimulator(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                 Http* network = nullptr);

}  // namespace zest
