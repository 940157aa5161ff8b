#pragma once
// Reading the server's answers (source files only: it brings in the JSON library). An answer nested
// deeper than any the API gives is refused before it is parsed, so no answer can exhaust the stack.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zest::services::online {

/// The answer's JSON, or a discarded value when it is not JSON or nested more than 64 deep.
inline nlohmann::json readAnswer(std::string_view body) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > 64) return nlohmann::json(nlohmann::json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nlohmann::json::parse(body, nullptr, false);
}

/// A string field of an object, "" when it is missing or not a string.
inline std::string textField(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return "";
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace zest::services::online
