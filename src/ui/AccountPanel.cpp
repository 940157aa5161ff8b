/*
 * Runs the restore screen: what is typed goes byte by byte into the chosen field, and submit hands
 * both fields to PlayConsoleManager. That manager holds the restore state and its status text;
 * Update polls them while the screen is open and closes it once the state is Restored. The
 * on-screen keys come through type, which applies the shift, while a real keyboard goes straight
 * to append. Edits end in show, which redraws whatever parts the layout filled in.
 */
#include "ui/AccountPanel.hpp"

#include <cctype>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"
#include "game/PlayConsoleManager.hpp"
#include "ui/Texts.hpp"
#include "ui/UIManager.hpp"

namespace zest {

AccountPanel* AccountPanel::instance = nullptr;

AccountPanel::~AccountPanel() {
    if (instance == this) instance = nullptr;
}

void AccountPanel::Awake() {
    if (!instance) instance = this;
    show();
}

void AccountPanel::OnDestroy() {
    if (instance == this) instance = nullptr;
    // The flag belongs to the world's input, so it would stay set after the panel is gone.
    world().input.textWanted = false;
}

void AccountPanel::Update() {
    PlayConsoleManager* pcm = PlayConsoleManager::instance;
    if (RestoreButton) {
        // Offered while the start screen's menu rests in place (not while it flies off).
        bool resting = StartMenu && StartMenu->activeInHierarchy() && std::abs(StartMenu->transform().localPosition.y) < 1;
        bool offer = resting && !isOpen() && pcm && pcm->canRestore();
        if (RestoreButton->activeSelf() != offer) RestoreButton->SetActive(offer);
    }
    Input& input = world().input;
    input.textWanted = isOpen();
    if (!isOpen()) return;
    // A keyboard types as the screen's keys do, in the case it gives.
    for (size_t i = 0; i < input.typed().size(); ++i) {
        // Input comes as bytes: control characters and DEL are dropped, while bytes from 0x80 up
        // pass, so a UTF-8 character arrives in pieces.
        char c = input.typed()[i];
        if (c == '\b') erase();
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) append(c);
    }
    if (!pcm) return;
    showStatus();
    if (pcm->restoreState == PlayConsoleManager::RestoreState::Restored) CloseRestore();
}

void AccountPanel::OpenRestore() {
    PlayConsoleManager* pcm = PlayConsoleManager::instance;
    if (pcm && pcm->restoreState != PlayConsoleManager::RestoreState::Working) {
        // A finished restore goes back to Idle, or Update would see the old Restored and close the
        // screen at once. One still Working keeps its state and status.
        pcm->restoreState = PlayConsoleManager::RestoreState::Idle;
        pcm->restoreStatus = pcm->canRestore() ? "" : "Restoring needs the game server and a new device without a record of its own.";
    }
    if (RestoreUI) RestoreUI->SetActive(true);
    show();
}

void AccountPanel::CloseRestore() {
    // Leaving early when already closed keeps the popup below to one per closing.
    if (!isOpen()) return;
    RestoreUI->SetActive(false);
    // A restore that brought the record says so once more, over the start screen.
    PlayConsoleManager* pcm = PlayConsoleManager::instance;
    if (pcm && pcm->restoreState == PlayConsoleManager::RestoreState::Restored)
        GameManager::instance->UIM->ShowPopUp(false, Texts::tr(pcm->restoreStatus));
}

bool AccountPanel::isOpen() const { return RestoreUI && RestoreUI->activeInHierarchy(); }

bool AccountPanel::backKey() {
    if (!isOpen()) return false;
    CloseRestore();
    return true;
}

void AccountPanel::selectField(int f) {
    field = f == 1 ? 1 : 0;
    show();
}

void AccountPanel::type(char c) {
    append(lowerCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c);
}

void AccountPanel::append(char c) {
    std::string& text = field == 0 ? name : code;
    const size_t most = field == 0 ? kMaxName : kMaxCode;
    auto byte = [](char b) { return static_cast<unsigned char>(b); };
    // Counted in characters; the bytes of a character past the limit all stay out, so the text
    // stays whole UTF-8.
    if ((byte(c) & 0xC0) == 0x80) {
        if (!refusing_ && !text.empty()) text += c;
    } else {
        // Only bytes that start a character are counted: é is C3 A9 and counts once. With 40
        // characters already in the name, C3 sets refusing_, and the A9 that follows is dropped by
        // the branch above.
        size_t characters = 0;
        for (char b : text) characters += (byte(b) & 0xC0) != 0x80;
        refusing_ = characters >= most;
        if (!refusing_) text += c;
    }
    show();
}

void AccountPanel::erase() {
    std::string& text = field == 0 ? name : code;
    // A whole character: its continuation bytes, then its first.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
    show();
}

void AccountPanel::shift() {
    lowerCase = !lowerCase;
    show();
}

void AccountPanel::submit() {
    if (PlayConsoleManager::instance) PlayConsoleManager::instance->RestoreAccount(name, code);
    show();
}

void AccountPanel::ShowRecoveryCode() {
    if (PlayConsoleManager::instance) PlayConsoleManager::instance->ShowRecoveryCode();
}

void AccountPanel::showStatus() {
    PlayConsoleManager* pcm = PlayConsoleManager::instance;
    if (!Status || !pcm) return;
    std::string s = pcm->restoreStatus.empty() ? std::string() : Texts::tr(pcm->restoreStatus);
    // Update comes here every frame while the screen is open, so the text is written only when it
    // differs.
    if (Status->text != s) Status->text = s;
}

void AccountPanel::show() {
    showStatus();
    if (NameValue) NameValue->text = name;
    if (CodeValue) CodeValue->text = code;
    if (NameFrame) NameFrame->SetActive(field == 0);
    if (CodeFrame) CodeFrame->SetActive(field == 1);
    for (Text* key : LetterKeys) {
        if (!key || key->text.size() != 1) continue;
        unsigned char c = static_cast<unsigned char>(key->text[0]);
        key->text = std::string(1, static_cast<char>(lowerCase ? std::tolower(c) : std::toupper(c)));
    }
    // The shift key names the case that pressing it would bring.
    if (ShiftLabel) ShiftLabel->text = lowerCase ? "ABC" : "abc";
}

}  // namespace zest
