#pragma once
// The key that signs session tokens, as a setting shared by every server of a group: a file that
// only its owner may read (mode 0600), given with --key-file. Without one the server keeps using
// the key stored in its database (one machine); `zest-server key init` moves that key into a file,
// so the tokens already handed out stay valid.
#include <string>

namespace zest::server {

/// The key in `path`. Throws std::runtime_error naming the fault: a missing or unreadable file,
/// one that others may read or write, a key shorter than 32 characters.
std::string readKeyFile(const std::string& path);

/// Writes `key` to a new file `path` with mode 0600; throws when the file exists or cannot be made.
void writeKeyFile(const std::string& path, const std::string& key);

}  // namespace zest::server
