#include "scene/GameScene.hpp"

#include <memory>

#include "ads/AdManager.hpp"
#include "assets/GameArt.hpp"
#include "assets/SoundLibrary.hpp"
#include "audio/DontDestroy.hpp"
#include "audio/SoundManager.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/FruitSpawner.hpp"
#include "game/PlayConsoleManager.hpp"
#include "scene/BombObjects.hpp"
#include "scene/InterfaceObjects.hpp"
#include "scene/PlayObjects.hpp"
#include "scene/ShopObjects.hpp"
#include "ui/SettingsManager.hpp"

namespace zest {

namespace {

constexpr int kSoundChannels = 8;

// Clips are synthesized once per run, each on its first use or when the front end has time, and
// shared by every scene load.
const std::vector<AudioClipRef>& soundClips() {
    static const std::vector<AudioClipRef> clips = soundClipsOnDemand();
    return clips;
}

AudioClipRef soundClip(const char* name) {
    for (auto& c : soundClips())
        if (c && c->name == name) return c;
    return nullptr;
}

AudioClipRef music(const char* name) {
    static const std::vector<AudioClipRef> loops = musicOnDemand();
    for (auto& c : loops)
        if (c && c->name == name) return c;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& gameClipNames() {
    static const std::vector<std::string> names = {
        "Combo", "combo-3", "Critical",
        "pome-slice-1", "pome-slice-2", "pome-slice-3",
        "Impact-Banana", "Impact-kiwifruit", "Impact-Pineapple", "Impact-Plum", "Impact-Watermelon",
        "Splatter-Medium-1", "Splatter-Medium-2", "Splatter-Small-1", "Splatter-Small-2",
        "powerup-peach", "Throw-fruit", "CoinBagSpawn", "CoinBagSliced", "Throw-bomb",
        "Bomb-explode", "menu-bomb", "pome-rampdown", "Game-Mode-Select", "continued-game",
        "Bonus-Banana-Freeze", "Bonus-Banana-Frenzy", "time-up", "Game-Over", "Button-Click",
    };
    return names;
}

void buildGameScene(World& w) {
    World::BuildScope scope(w);
    // The player's settings first: every controller starts with the volumes, mute and motion they set.
    // A mute already on (a return to the start screen) stays on.
    PlayerSettings settings = SettingsManager::load(w);
    settings.muted = settings.muted || w.audio().paused();
    SettingsManager::apply(w, settings);

    // The game controller comes first: the progress manager reaches the interface through it.
    GameObject& gmObj = w.create("GameManager");
    GameManager& gm = gmObj.AddComponent<GameManager>();
    AudioSource& menuMusic = gmObj.AddComponent<AudioSource>();
    menuMusic.clip = music("MainMenuMusic");
    menuMusic.loop = true;
    menuMusic.volume = 0.9f;
    menuMusic.traceName = "MainMenuSound";
    menuMusic.group = AudioGroup::Music;
    AudioSource& arcadeMusic = gmObj.AddComponent<AudioSource>();
    arcadeMusic.clip = music("ArcadeMusic");
    arcadeMusic.loop = true;
    arcadeMusic.traceName = "ArcadeModeMusic";
    arcadeMusic.group = AudioGroup::Music;
    gm.MainMenuSound = &menuMusic;
    gm.ArcadeModeMusic = &arcadeMusic;

    // Sound manager with its channels; its object is the one kept across scene reloads.
    GameObject& soundObj = w.create("SoundManager");
    SoundManager& sound = soundObj.AddComponent<SoundManager>();
    sound.SoundFiles = soundClips();
    for (int i = 0; i < kSoundChannels; ++i) soundObj.AddComponent<AudioSource>();
    soundObj.AddComponent<DontDestroy>();

    GameObject& adObj = w.create("AdManager");
    adObj.AddComponent<AdManager>();

    // ---- interface
    buildInterfaceObjects(w, gm);

    // ---- play
    GameObject& marker = w.create("StartFruitGameOption");
    marker.transform().setPosition({0, -0.5f});
    gm.StartFruitGameOption = &marker;
    const BombSprites bombArt = artBombSprites(art::GameArt::shared());
    SpecialModeParticles specials = buildSpecialModeParticles(w, bombArt);
    gm.FreezeModeParticle = specials.freeze;
    gm.FrenzyModeParticle = specials.frenzy;
    PlayObjects play = buildPlayObjects(w, artPlaySprites(art::GameArt::shared()));
    gm.FS = play.fruitSpawner;
    BombObjects bombs = buildBombObjects(w, bombArt, soundClip("Bomb-fuse"));
    gm.BS = bombs.bombSpawner;
    play.fruitSpawner->coinBagPref = bombs.coinBagTemplate;
    gm.BM = play.blade;
    gm.GMM = play.modes;

    // ---- shops: both before the progress manager, whose first load refreshes them
    ShopObjects shops = buildShopObjects(w, *gm.UIM, *play.blade);
    gm.BBSM = shops.bladeShop;
    gm.BGM = shops.backgroundShop;

    // ---- progress
    w.create("PlayConsoleManager").AddComponent<PlayConsoleManager>();

    // ---- settings: last, with ids of their own
    buildSettingsObjects(w, gm, *gm.UIM).settings = settings;
    buildDailyObjects(w, gm, *gm.UIM);
    buildAccountObjects(w, *gm.UIM);
    buildLeaderboardObjects(w, *gm.UIM);
}

void registerGameScene(World& world) { world.registerScene("Game", buildGameScene); }

}  // namespace zest
