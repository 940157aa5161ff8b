#pragma once
// A bound on how deeply arrays and objects nest in JSON that comes from outside (files, command
// lines, stored records). The parser itself does not recurse, but copying, comparing and writing a
// value do, so a value nested tens of thousands deep would overflow the stack after it was read.
// Every reader of outside JSON checks the text first and refuses deeper input with a message; what
// it takes in, and so everything written from it, stays within the bound.
#include <string>
#include <string_view>

namespace zest {

/// Far deeper than any of our formats (a saved record nests 2 deep, a services scenario 5).
inline constexpr int kMaxJsonNesting = 64;

/// True when no array or object in `text` lies more than `limit` levels deep. Looks only at the
/// brackets outside strings, so it costs one pass over the text and says nothing of its validity.
bool jsonNestingWithin(std::string_view text, int limit = kMaxJsonNesting);

/// The message of a reader that refuses `what` for its nesting: "<what> nests deeper than 64 levels".
std::string jsonTooDeep(std::string_view what, int limit = kMaxJsonNesting);

}  // namespace zest
