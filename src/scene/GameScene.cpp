#include "scene/GameScene.hpp"

#include <memory>

#include "ads/AdManager.hpp"
#include "assets/GameArt.hpp"
#include "assets/SoundLibrary.hpp"
#include "audio/DontDestroy.hpp"
#include "audio/SoundManager.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Canvas.hpp"
#include "engine/Image.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/RectTransform.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TrailRenderer.hpp"
#include "engine/Sprite.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/FruitSpawner.hpp"
#include "progress/PlayConsoleManager.hpp"
#include "scene/BombObjects.hpp"
#include "scene/InterfaceObjects.hpp"
#include "scene/PlayObjects.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"

namespace zest {

namespace {

constexpr int kSoundChannels = 8;
constexpr int kBlades = 6;

// Clips are synthesized once per run and shared by every scene load.
const std::vector<AudioClipRef>& soundClips() {
    static const std::vector<AudioClipRef> clips = synthesizeSoundClips();
    return clips;
}

AudioClipRef soundClip(const char* name) {
    for (auto& c : soundClips())
        if (c && c->name == name) return c;
    return nullptr;
}

AudioClipRef music(const char* name) {
    static const std::vector<AudioClipRef> loops = synthesizeMusic();
    for (auto& c : loops)
        if (c && c->name == name) return c;
    return nullptr;
}

/// A blade's effect template: its trail in the blade's colours, fading to nothing at the tail, and a
/// glow at the head (the effect object rides on the blade).
GameObject& bladeEffect(World& w, const art::BladeArt& look, int index) {
    const art::GameArt& art = art::GameArt::shared();
    GameObject& t = w.createTemplate("BladeFx" + std::to_string(index + 1));
    auto& trail = t.AddComponent<TrailRenderer>();
    trail.time = 0.18f;
    trail.minVertexDistance = 0.04f;
    trail.startWidth = 0.34f;
    trail.endWidth = 0;
    trail.colorGradient = Gradient({{0, look.head}, {0.35f, look.tail}, {1, Color{look.tail.r, look.tail.g, look.tail.b, 0}}});
    trail.sprite = &art.sprite("trail");
    trail.blend = BlendMode::Additive;
    trail.sortingOrder = play_order::kTrail;
    auto& glow = t.AddComponent<SpriteRenderer>(&art.sprite("glow"));
    glow.color = Color{look.glow.r, look.glow.g, look.glow.b, 0.8f};
    glow.blend = BlendMode::Additive;
    glow.sortingOrder = play_order::kTrail + 1;
    t.transform().localScale = {0.55f, 0.55f};
    return t;
}

/// The play field's backdrop: a canvas drawn behind the world (negative sorting order) holding one
/// stretched picture, the first background until the shop shows the player's choice on it.
Image& buildBackdrop(World& w) {
    GameObject& canvas = w.create("BackgroundCanvas");
    canvas.AddComponent<Canvas>().sortingOrder = -10;
    GameObject& picture = w.create("GameBackground", &canvas);
    RectTransform::of(picture).stretch();
    Image& image = picture.AddComponent<Image>();
    image.raycastTarget = false;
    const art::GameArt& art = art::GameArt::shared();
    image.sprite = &art.sprite(art.book().backgrounds.front().sprite);
    return image;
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
    menuMusic.clip = music("MainMenuMusic");
    menuMusic.loop = true;
    menuMusic.volume = 0.6f;
    menuMusic.traceName = "MainMenuSound";
    AudioSource& arcadeMusic = gmObj.AddComponent<AudioSource>();
    arcadeMusic.clip = music("ArcadeMusic");
    arcadeMusic.loop = true;
    arcadeMusic.traceName = "ArcadeModeMusic";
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
    GameObject& bladeShop = w.create("BladeShop");
    BasicBladeShopManager& blades = bladeShop.AddComponent<BasicBladeShopManager>();
    const std::vector<art::BladeArt>& looks = art::GameArt::shared().book().blades;
    for (int i = 0; i < kBlades; ++i) blades.listOfBlades.push_back(&bladeEffect(w, looks[size_t(i) % looks.size()], i));
    gm.BBSM = &blades;
    GameObject& bgShop = w.create("BackgroundShop");
    BackgroundShopManager& backgrounds = bgShop.AddComponent<BackgroundShopManager>();
    for (const art::BackgroundArt& b : art::GameArt::shared().book().backgrounds)
        backgrounds.listOfBgImages.push_back(&art::GameArt::shared().sprite(b.sprite));
    buildBackdrop(w);
    gm.BGM = &backgrounds;

    // ---- progress
    w.create("PlayConsoleManager").AddComponent<PlayConsoleManager>();
}

void registerGameScene(World& world) { world.registerScene("Game", buildGameScene); }

}  // namespace zest
