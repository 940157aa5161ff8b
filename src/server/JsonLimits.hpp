#pragma once
// A check of untrusted JSON text before it is parsed: how deeply it nests.
#include <string_view>

namespace zest::server {

/// True when no array or object in `text` lies deeper than `maxDepth` (strings are skipped; the
/// text need not be valid JSON, the parser judges that afterwards).
bool jsonDepthWithin(std::string_view text, int maxDepth);

}  // namespace zest::server
