/*
 * Measures JSON nesting in one loop over the text, without recursion or parsing, and words the
 * refusal.
 */
#include "platform/JsonNesting.hpp"

namespace zest {

bool jsonNestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" is refused at the third bracket, when depth becomes 3.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::string jsonTooDeep(std::string_view what, int limit) {
    return std::string(what) + " nests deeper than " + std::to_string(limit) + " levels";
}

}  // namespace zest
