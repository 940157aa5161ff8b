#pragma once
// The interface's texts, one table per language. English is the default and the key of every table:
// the layout and the controllers write their texts in English (as the game's rules give them) and
// `tr` turns them into the language in use; a text a table lacks stays English. The language comes
// from the player's settings, else from the system's or the browser's language.
//
// Log lines, analytics names and object names stay English in every language: tools read them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.hpp"

namespace zest {

class World;

class Texts {
public:
    struct Language {
        const char* code;  ///< "en", "de"
        const char* name;  ///< in the language itself: "English", "Deutsch"
    };
    static const std::vector<Language>& languages();
    /// The table for a system language ("de-DE", "de_AT.UTF-8", "en"): its first part, when there is
    /// a table for it, else English.
    static std::string match(std::string_view systemLanguage);
    /// Makes `code` the language in use (English for a code without a table).
    static void use(std::string_view code);
    static const std::string& current();
    /// The language's own name of `code` ("Deutsch").
    static const char* nameOf(std::string_view code);
    /// `english` in the language in use.
    static const std::string& tr(const std::string& english);
    /// Whether `english` is one of the interface's texts.
    static bool has(const std::string& text);
    /// The English texts, the keys of every table.
    static const std::vector<std::string>& english();
    /// Every text of every table and every language's name (for the font check).
    static std::vector<std::string> all();
    /// Gives every text that the layout made from the tables its text in the language in use.
    static void relabel(World& world);
};

/// Marks a label made from a table text: `english` is kept so that a change of language can relabel it.
class LocalizedText final : public Component {
    ZEST_COMPONENT(LocalizedText)
public:
    std::string english;
    LocalizedText() = default;
    LocalizedText(const LocalizedText&) = default;
};

}  // namespace zest
