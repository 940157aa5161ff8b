/*
 * Translates the interface by looking up English texts in a table for the language in use. A
 * language code is first reduced by `match`, then made current by `use`, and from then on `tr`
 * reads that language's table. The current code is one value for the whole program, not one per
 * World. Changing it does not touch labels that already exist; `relabel` has to run afterwards to
 * rewrite them from their stored English text.
 */
#include "ui/Texts.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"

namespace zest {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

}  // namespace

// English, the key of every table: the texts the layout and the controllers write.
const std::vector<std::string>& Texts::english() {
    // The spelling here is the key itself, compared byte by byte. A change to a text has to be
    // made here, in the language tables and where the layout or a controller writes it; otherwise
    // the lookup misses and the text stays English.
    static const std::vector<std::string> texts = {
        "Loading",
        "Slice the fruit to play",
        "Classic",
        "Arcade",
        "Zen",
        "Best",
        "Paused",
        "Score",
        "Resume",
        "Restart",
        "Home",
        "Continue?",
        "Continue",
        "No thanks",
        "Game Over",
        "Play again",
        "Yes",
        "No",
        "Fruits Cut",
        "Coins earned",
        "Critical",
        "Are you sure you want to exit?",
        "Your data might get lost if you play offline, please connect to the internet to unlock items in the shop",
        "No leaderbaords, try again after sometime.", "Congratulations!!!, You unlocked a new background",
        "Congratulations!!!, You unlocked a new blade", "You dont have enough coins to unlock this item", "Blades",
        "Backgrounds", "Settings", "Music", "Effects", "Vibration", "Reduced motion", "Larger text", "Language", "On",
        "Off", "Daily", "Ghost", "Gap to the ghost", "Rank of the day", "No rank of the day offline", "Watching",
        "Tap to return", "Watch the day's best",
        "Account",
        "Code",
        "Restore",
        "Restore a player",
        "Your display name and the recovery code you wrote down",
        "Name",
        "Recovery code",
        "Space",
        "Delete",
        "Restoring ...",
        "Type your name and your recovery code",
        "The name or the recovery code is wrong",
        "Too many tries: wait a few minutes",
        "The game server could not be reached. Try again later.",
        "Welcome back! Your record is on this device now.",
        "Restored. Your record comes at the next start.",
        "The restored player has no record in the cloud yet.",
        "Your record stays: this device has been played since.",
        "Restoring needs the game server and a new device without a record of its own.",
        "Your recovery code",
        "Write it down with your name. It restores your player on a new device and is shown only this once.",
        "A recovery code needs a connection to the game server.",
        "Leaderboards", "Today", "All time", "The leaderboard could not be loaded", "Try again", "No scores yet",
        "Play a game to be the first", "Your rank", "Play a game to get on this board", "Loading the game",
        "The game could not be loaded", "The game could not be shown", "Score accepted", "Rank", "Score refused",
        "Score queued: it is checked soon", "Score not sent",
    };
    return texts;
}

namespace {

// Maps the English text to the German one. It cannot be read backwards, because different keys may
// share a translation: "Resume" and "Continue" are both "Weiter". That is why LocalizedText keeps
// the English text instead of recovering it from the label.
const Table& german() {
    // Built on the first call and kept until the program ends, so pointers to the table and
    // references to its strings stay valid after a change of language.
    static const Table t = {
        {"Loading", "Wird geladen"},
        {"Slice the fruit to play", "Schneide die Frucht, um zu spielen"},
        {"Classic", "Klassisch"},
        {"Arcade", "Arcade"},
        {"Zen", "Zen"},
        {"Best", "Rekord"},
        {"Paused", "Pause"},
        {"Score", "Punkte"},
        {"Resume", "Weiter"},
        {"Restart", "Neustart"},
        {"Home", "Menü"},
        {"Continue?", "Weiterspielen?"},
        {"Continue", "Weiter"},
        {"No thanks", "Nein danke"},
        {"Game Over", "Spielende"},
        {"Play again", "Nochmal"},
        {"Yes", "Ja"},
        {"No", "Nein"},
        {"Fruits Cut", "Früchte geschnitten"},
        {"Coins earned", "Münzen verdient"},
        {"Daily", "Tagesspiel"},
        {"Ghost", "Geist"},
        {"Gap to the ghost", "Abstand zum Geist"},
        {"Rank of the day", "Rang des Tages"},
        {"No rank of the day offline", "Offline kein Rang des Tages"},
        {"Watching", "Zuschauen"},
        {"Tap to return", "Tippen, um zurückzukehren"},
        {"Watch the day's best", "Bestes Spiel des Tages ansehen"},
        {"Critical", "Kritische Treffer"},
        {"Are you sure you want to exit?", "Möchtest du das Spiel wirklich beenden?"},
        {"Your data might get lost if you play offline, please connect to the internet to unlock items in the shop",
         "Ohne Verbindung können deine Daten verloren gehen. Verbinde dich mit dem Internet, um im Laden etwas "
         "freizuschalten"},
        {"No leaderbaords, try again after sometime.", "Keine Bestenlisten. Versuche es später noch einmal."},
        {"Congratulations!!!, You unlocked a new background",
         "Glückwunsch! Du hast einen neuen Hintergrund freigeschaltet"},
        {"Congratulations!!!, You unlocked a new blade", "Glückwunsch! Du hast eine neue Klinge freigeschaltet"},
        {"You dont have enough coins to unlock this item", "Du hast nicht genug Münzen, um das freizuschalten"},
        {"Blades", "Klingen"},
        {"Backgrounds", "Hintergründe"},
        {"Settings", "Einstellungen"},
        {"Music", "Musik"},
        {"Effects", "Effekte"},
        {"Vibration", "Vibration"},
        {"Reduced motion", "Weniger Bewegung"},
        {"Larger text", "Größere Schrift"},
        {"Language", "Sprache"},
        {"On", "An"},
        {"Off", "Aus"},
        {"Account", "Konto"},
        {"Code", "Code"},
        {"Restore", "Wiederherstellen"},
        {"Restore a player", "Spieler wiederherstellen"},
        {"Your display name and the recovery code you wrote down", "Dein Anzeigename und der Wiederherstellungscode, den du notiert hast"},
        {"Name", "Name"},
        {"Recovery code", "Wiederherstellungscode"},
        {"Space", "Leer"},
        {"Delete", "Löschen"},
        {"Restoring ...", "Wird wiederhergestellt ..."},
        {"Type your name and your recovery code", "Gib deinen Namen und deinen Wiederherstellungscode ein"},
        {"The name or the recovery code is wrong", "Der Name oder der Wiederherstellungscode ist falsch"},
        {"Too many tries: wait a few minutes", "Zu viele Versuche: warte ein paar Minuten"},
        {"The game server could not be reached. Try again later.", "Der Spielserver ist nicht erreichbar. Versuche es später noch einmal."},
        {"Welcome back! Your record is on this device now.", "Willkommen zurück! Dein Spielstand ist jetzt auf diesem Gerät."},
        {"Restored. Your record comes at the next start.", "Wiederhergestellt. Dein Spielstand kommt beim nächsten Start."},
        {"The restored player has no record in the cloud yet.", "Der wiederhergestellte Spieler hat noch keinen Spielstand in der Cloud."},
        {"Your record stays: this device has been played since.", "Dein Spielstand bleibt: Auf diesem Gerät wurde inzwischen gespielt."},
        {"Restoring needs the game server and a new device without a record of its own.", "Wiederherstellen braucht den Spielserver und ein neues Gerät ohne eigenen Spielstand."},
        {"Your recovery code", "Dein Wiederherstellungscode"},
        {"Write it down with your name. It restores your player on a new device and is shown only this once.", "Schreib ihn mit deinem Namen auf. Er stellt deinen Spieler auf einem neuen Gerät wieder her und wird nur dieses eine Mal gezeigt."},
        {"A recovery code needs a connection to the game server.", "Ein Wiederherstellungscode braucht eine Verbindung zum Spielserver."},
        {"Leaderboards", "Bestenlisten"},
        {"Today", "Heute"},
        {"All time", "Gesamt"},
        {"The leaderboard could not be loaded", "Die Bestenliste konnte nicht geladen werden"},
        {"Try again", "Nochmal versuchen"},
        {"No scores yet", "Noch keine Punkte"},
        {"Play a game to be the first", "Spiel eine Runde und sei der Erste"},
        {"Your rank", "Dein Platz"},
        {"Play a game to get on this board", "Spiel eine Runde, um auf diese Liste zu kommen"},
        {"Loading the game", "Das Spiel wird geladen"},
        {"The game could not be loaded", "Das Spiel konnte nicht geladen werden"},
        {"The game could not be shown", "Das Spiel konnte nicht gezeigt werden"},
        {"Score accepted", "Punkte angenommen"},
        {"Rank", "Platz"},
        {"Score refused", "Punkte abgelehnt"},
        {"Score queued: it is checked soon", "Punkte in der Warteschlange: sie werden bald geprüft"},
        {"Score not sent", "Punkte nicht gesendet"},
    };
    return t;
}

// Null means that there is no table and the English text stands as it is, which is the normal case
// for "en". A new language needs a case here as well as its entry in `languages`; with the entry
// alone it could be chosen but would show English texts.
const Table* tableOf(std::string_view code) { return code == "de" ? &german() : nullptr; }

// Returns the string itself so that `use` can assign to it. It holds "en" until the first call of
// `use`.
std::string& currentCode() {
    static std::string code = "en";
    return code;
}

}  // namespace

const std::vector<Texts::Language>& Texts::languages() {
    // The order counts: the settings screen steps through the languages in it, and the first entry
    // gives the name `nameOf` falls back to. Codes have to be lower case and free of separators,
    // since `match` compares them with a lowered, cut-off text.
    static const std::vector<Language> list = {{"en", "English"}, {"de", "Deutsch"}};
    return list;
}

// Keeps what stands before the first separator, in lower case, and compares it whole:
// "de_AT.UTF-8" is cut at the underscore to "de" and found, while "deu" equals no code and gives
// "en". An empty text gives "en" too.
std::string Texts::match(std::string_view system) {
    std::string code;
    for (char c : system) {
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        // The cast is needed because `tolower` is undefined for negative values, which a plain
        // char can hold for bytes outside ASCII.
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const Language& l : languages())
        if (code == l.code) return code;
    return "en";
}

void Texts::use(std::string_view code) {
    // Set first, so that a code the loop does not find leaves English in use and not the previous
    // language. The comparison is exact: "de-DE" would end as English here, so a system language
    // has to pass through `match` before.
    currentCode() = "en";
    for (const Language& l : languages())
        if (code == l.code) currentCode() = l.code;
}

const std::string& Texts::current() { return currentCode(); }

const char* Texts::nameOf(std::string_view code) {
    for (const Language& l : languages())
        if (code == l.code) return l.name;
    // An unknown code gets the first language's name, "English", in line with the fallback of
    // `use`.
    return languages().front().name;
}

// Returns a reference either into the static table or, when the table or the key is lacking, to
// the argument itself. In the second case the result lives only as long as the argument, so copy
// it when a temporary was passed.
const std::string& Texts::tr(const std::string& english) {
    if (const Table* t = tableOf(currentCode()))
        if (auto it = t->find(english); it != t->end()) return it->second;
    return english;
}

// Looks through the English keys only, whatever language is in use, and minds the case: "Loading"
// is found, "loading" and the German "Weiter" are not.
bool Texts::has(const std::string& text) {
    const auto& keys = english();
    return std::find(keys.begin(), keys.end(), text) != keys.end();
}

std::vector<std::string> Texts::all() {
    // A copy, so that appending leaves the keys alone. The result may hold duplicates: "Zen" comes
    // once as a key and once as its German translation.
    std::vector<std::string> out = english();
    for (const Language& l : languages())
        if (const Table* t = tableOf(l.code))
            for (const auto& [en, text] : *t) out.push_back(text);
    // The names stand in no table, yet the settings screen shows them.
    for (const Language& l : languages()) out.push_back(l.name);
    return out;
}

void Texts::relabel(World& world) {
    // A std::function, because the lambda has to call itself by name to go down the tree.
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        if (auto* l = o.GetComponent<LocalizedText>())
            if (auto* t = o.GetComponent<Text>()) t->text = tr(l->english);
        for (GameObject* c : o.children()) visit(*c);
    };
    // Starts from each root, and the walk itself does not ask whether an object is active, so
    // labels on a closed screen it reaches are changed as well.
    for (GameObject* r : world.roots()) visit(*r);
}

}  // namespace zest
