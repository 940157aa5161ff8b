#include "app/Moments.hpp"

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/DailyChallenge.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "game/GameRecorder.hpp"
#include "play/Bomb.hpp"
#include "play/BombSpawner.hpp"
#include "play/CoinBag.hpp"
#include "play/FruitSpawner.hpp"
#include "ui/AccountPanel.hpp"
#include "game/PlayConsoleManager.hpp"
#include "ui/UIManager.hpp"

namespace zest::moments {

namespace {

bool playNow(World& w, std::string_view name) {
    GameManager* gm = GameManager::instance;
    if (!gm) return false;
    if (name == "modes") {
        // As a cut of the start fruit: the start screen leaves and the mode fruits come up.
        if (gm->FS) gm->FS->RetireFruitsInPlay();
        gm->StartFruitSliced();
        return true;
    }
    if (int mode = GameMode::named(name); mode >= 0) {
        // The mode chosen as a cut of its fruit would: the start screen leaves, the fruits go.
        if (gm->UIM) gm->UIM->GameStartUIExit();
        if (gm->FS) gm->FS->RetireFruitsInPlay();
        gm->GameModeFruitSliced(mode);
        return true;
    }
    if (name == "daily") {
        // As a press of the start screen's Daily entry while the start fruit waits.
        if (!DailyChallenge::instance) return false;
        DailyChallenge::instance->StartDailyChallenge();
        return DailyChallenge::instance->playing();
    }
    if (name == "bomb") {
        GameObject* bomb = gm->BS ? gm->BS->getPooledBomb() : nullptr;
        if (!bomb) return false;
        bomb->SetActive(true);
        bomb->transform().setPosition({-1.5f, 0.5f});
        gm->BS->activateExplosion(*bomb->GetComponent<Bomb>());
        return true;
    }
    if (name == "freeze" || name == "frenzy") {
        gm->SpecialFruitSliced(name == "freeze" ? 0 : 1);
        return true;
    }
    if (name == "combo") {
        if (!gm->UIM) return false;
        gm->UIM->ComboGenerator(5);
        return true;
    }
    if (name == "coins") {
        if (!gm->FS || !gm->FS->coinBagPref) return false;
        // A bag as the thrower makes one, cut where it stands.
        GameObject& bag = w.Instantiate(*gm->FS->coinBagPref, {1.5f, 0.5f}, 0);
        CoinBag& b = bag.AddComponent<CoinBag>();
        b.coinBagValue = 15;
        b.CoinBagSliced();
        return true;
    }
    if (name == "end") {
        // A lost game that may be continued (as after a score of 20 in the classic mode).
        gm->canContinueGame = true;
        gm->GameOver();
        return true;
    }
    if (name == "best") {
        // A game over with a new best of four digits (no continue).
        gm->canContinueGame = false;
        gm->TTL_FRUITS_CUT = 1234;
        gm->GameOver();
        return true;
    }
    if (name == "house") {
        // The continue accepted: offline, the game's own house ad plays.
        gm->ContinueGame();
        return true;
    }
    if (name == "shop" || name == "backgrounds") {
        // As the start screen's shop button, then the backgrounds tab.
        GameObject* start = gm->UIM ? gm->UIM->GameStartUI : nullptr;
        GameObject* open = start ? start->find("StartMenuOptions/ShopButton") : nullptr;
        Button* b = open ? open->GetComponent<Button>() : nullptr;
        if (!b) return false;
        b->onClick.invoke(*b);
        if (name == "shop") return true;
        auto named = [](auto& self, GameObject& o, std::string_view n) -> GameObject* {
            if (o.name() == n) return &o;
            for (GameObject* c : o.children())
                if (GameObject* f = self(self, *c, n)) return f;
            return nullptr;
        };
        GameObject* tab = gm->UIM->ShopUI ? named(named, gm->UIM->ShopUI->gameObject(), "BackgroundsTab") : nullptr;
        Button* pick = tab ? tab->GetComponent<Button>() : nullptr;
        if (pick) pick->onClick.invoke(*pick);
        return pick != nullptr;
    }
    if (name == "restore") {
        // As the settings' Account row: the restore screen and its keys.
        if (!AccountPanel::instance) return false;
        AccountPanel::instance->OpenRestore();
        return true;
    }
    if (name == "popups") {
        // Cuts along the top of the field, under the HUD's plates.
        if (!gm->UIM) return false;
        for (float x : {-7.5f, -4.5f, 0.0f, 4.5f, 7.5f}) gm->UIM->ScoreMessageGenerator("+1", {x, 4.6f}, Color::white());
        return true;
    }
    if (name == "leaderboard") {
        // As a press of the start screen's leaderboard button.
        if (!PlayConsoleManager::instance) return false;
        PlayConsoleManager::instance->ShowLeaderboard();
        return true;
    }
    if (name == "penalty") {
        if (!gm->UIM) return false;
        gm->UIM->ScoreMessageGenerator("-10", {0, 2.5f}, Color::white());
        return true;
    }
    return false;
}

}  // namespace

bool play(World& w, std::string_view name) {
    if (!playNow(w, name)) return false;
    // Play a tool changed is no player's: its scene's games go to no board.
    if (GameRecorder* recorder = GameRecorder::of(w)) recorder->changedByTool();
    return true;
}

}  // namespace zest::moments
