#include "scene/GameScene.hpp"

#include <cmath>
#include <memory>

#include "ads/AdManager.hpp"
#include "audio/DontDestroy.hpp"
#include "audio/SoundManager.hpp"
#include "engine/AudioSource.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Sprite.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/FruitSpawner.hpp"
#include "progress/PlayConsoleManager.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "ui/UIManager.hpp"

namespace zest {

namespace {

constexpr int kSoundChannels = 8;
constexpr int kBlades = 6;
constexpr int kBackgrounds = 6;
constexpr float kPi = 3.14159265f;

// ---- sounds: short synthesized tones, one per clip name, and two music loops

AudioClipRef tone(const std::string& name, float frequency, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    int n = int(seconds * AudioClip::kSampleRate);
    clip->samples.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        float t = float(i) / AudioClip::kSampleRate;
        float env = std::exp(-t * 18.0f) * std::min(1.0f, t * 400.0f);
        clip->samples[size_t(i)] = 0.5f * env * std::sin(2 * kPi * frequency * t);
    }
    return clip;
}

AudioClipRef loop(const std::string& name, std::initializer_list<float> notes, float noteSeconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->loops = true;
    int perNote = int(noteSeconds * AudioClip::kSampleRate);
    for (float f : notes) {
        for (int i = 0; i < perNote; ++i) {
            float t = float(i) / AudioClip::kSampleRate;
            float env = std::exp(-t * 6.0f) * std::min(1.0f, t * 200.0f);
            clip->samples.push_back(0.25f * env * std::sin(2 * kPi * f * t));
        }
    }
    return clip;
}

std::vector<AudioClipRef> gameClips() {
    std::vector<AudioClipRef> clips;
    float frequency = 220;
    for (const std::string& name : gameClipNames()) {
        clips.push_back(tone(name, frequency, 0.15f));
        frequency *= 1.0595f;  // a semitone apart, so each clip is told apart by ear
    }
    return clips;
}

/// Background pictures until the presentation's art is in: named, without pixels.
const std::vector<std::unique_ptr<Sprite>>& backgroundPictures() {
    static const std::vector<std::unique_ptr<Sprite>> pictures = [] {
        std::vector<std::unique_ptr<Sprite>> list;
        for (int i = 0; i < kBackgrounds; ++i) {
            auto s = std::make_unique<Sprite>();
            s->name = "Background " + std::to_string(i + 1);
            list.push_back(std::move(s));
        }
        return list;
    }();
    return pictures;
}

GameObject& child(World& w, GameObject& parent, const char* name, bool active = true) {
    GameObject& o = w.create(name, &parent);
    o.SetActive(active);
    return o;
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

    // The game controller comes first: the progress manager reaches the interface through it.
    GameObject& gmObj = w.create("GameManager");
    GameManager& gm = gmObj.AddComponent<GameManager>();
    AudioSource& menuMusic = gmObj.AddComponent<AudioSource>();
    menuMusic.clip = loop("MainMenuMusic", {262, 330, 392, 523, 392, 330}, 0.35f);
    menuMusic.loop = true;
    menuMusic.volume = 0.6f;
    menuMusic.traceName = "MainMenuSound";
    AudioSource& arcadeMusic = gmObj.AddComponent<AudioSource>();
    arcadeMusic.clip = loop("ArcadeMusic", {196, 247, 294, 370, 294, 247, 220, 277}, 0.25f);
    arcadeMusic.loop = true;
    arcadeMusic.traceName = "ArcadeModeMusic";
    gm.MainMenuSound = &menuMusic;
    gm.ArcadeModeMusic = &arcadeMusic;

    // Sound manager with its channels; its object is the one kept across scene reloads.
    GameObject& soundObj = w.create("SoundManager");
    SoundManager& sound = soundObj.AddComponent<SoundManager>();
    sound.SoundFiles = gameClips();
    for (int i = 0; i < kSoundChannels; ++i) soundObj.AddComponent<AudioSource>();
    soundObj.AddComponent<DontDestroy>();

    GameObject& adObj = w.create("AdManager");
    adObj.AddComponent<AdManager>();

    // ---- interface
    GameObject& canvas = w.create("Canvas");
    GameObject& uiObj = w.create("UIManager");
    UIManager& ui = uiObj.AddComponent<UIManager>();
    ui.LoadingScreen = &child(w, canvas, "LoadingScreen");
    GameObject& start = child(w, canvas, "GameStartUI", false);
    child(w, start, "GameTitle");
    child(w, start, "StartMenuOptions");
    ui.GameStartUI = &start;
    GameObject& hud = child(w, canvas, "GeneralGameModeUI", false);
    ui.GeneralGameModeUI = &hud;
    GameObject& lives = child(w, hud, "CurrentLivesGO");
    ui.CurrentLivesGO = &lives;
    for (int i = 0; i < 3; ++i) ui.Lives.push_back(&child(w, lives, ("Life" + std::to_string(i + 1)).c_str()));
    ui.bestScorePanel = &child(w, hud, "BestScore");
    ui.GameModeTimer = &child(w, hud, "GameModeTimer", false);
    ui.GameModeStartText = &child(w, canvas, "GameModeStartText", false);
    GameObject& titles = child(w, canvas, "GameModeTitles");
    for (const char* name : {"Classic", "Arcade", "Zen"}) ui.GameModeTitles.push_back(&child(w, titles, name, false));
    GameObject& specials = child(w, canvas, "SpecialFruitNames");
    for (const char* name : {"Freeze", "Frenzy"}) ui.SpecialFruitNames.push_back(&child(w, specials, name, false));
    ui.GamePauseUI = &child(w, canvas, "GamePauseUI", false);
    ui.ContinueGameUI = &child(w, canvas, "ContinueGameUI", false);
    ui.GameOverUI = &child(w, canvas, "GameOverUI", false);
    GameObject& popUp = child(w, canvas, "PopUpLayer", false);
    ui.PopUpLayer = &popUp;
    ui.PopUpButtons = &child(w, popUp, "PopUpButtons");
    gm.MuteToggle = &child(w, canvas, "MuteToggle");
    gm.UIM = &ui;

    // ---- play
    GameObject& marker = w.create("StartFruitGameOption");
    marker.transform().setPosition({0, -0.5f});
    gm.StartFruitGameOption = &marker;
    for (ParticleSystem** effect : {&gm.FreezeModeParticle, &gm.FrenzyModeParticle}) {
        ParticleSystem& ps = w.create(effect == &gm.FreezeModeParticle ? "FreezeModeParticle" : "FrenzyModeParticle")
                                 .AddComponent<ParticleSystem>();
        ps.main.playOnAwake = false;  // played by the special modes
        *effect = &ps;
    }
    gm.FS = &w.create("FruitSpawner").AddComponent<FruitSpawner>();
    gm.BS = &w.create("BombSpawner").AddComponent<BombSpawner>();
    gm.BM = &w.create("Blade").AddComponent<BladeManager>();
    gm.GMM = &w.create("GameModemanager").AddComponent<GameModemanager>();

    // ---- shops: both before the progress manager, whose first load refreshes them
    GameObject& bladeShop = w.create("BladeShop");
    BasicBladeShopManager& blades = bladeShop.AddComponent<BasicBladeShopManager>();
    for (int i = 0; i < kBlades; ++i) blades.listOfBlades.push_back(&w.createTemplate("BladeFx" + std::to_string(i + 1)));
    gm.BBSM = &blades;
    GameObject& bgShop = w.create("BackgroundShop");
    BackgroundShopManager& backgrounds = bgShop.AddComponent<BackgroundShopManager>();
    for (auto& picture : backgroundPictures()) backgrounds.listOfBgImages.push_back(picture.get());
    gm.BGM = &backgrounds;

    // ---- progress
    w.create("PlayConsoleManager").AddComponent<PlayConsoleManager>();
}

void registerGameScene(World& world) { world.registerScene("Game", buildGameScene); }

}  // namespace zest
