#pragma once
// A small play field for the slicing tests: the game controller with its music, the mode flags, the
// fruit thrower with its pool, the blade, the bomb thrower and the special modes' particles, built by
// the scene's own builders with test pictures whose juice colours are known, and the real interface
// and shops the game controller shows the game on. Every reference is wired as in the game scene.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Wiring.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BladeManager.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "scene/BombObjects.hpp"
#include "scene/InterfaceObjects.hpp"
#include "scene/PlayObjects.hpp"
#include "scene/ShopObjects.hpp"
#include "ui/UIManager.hpp"

namespace zest::testing {

inline constexpr float kFrame = 1 / 60.0f;

/// A fruit picture: 16 × 16 texels, the juice colour at texel (5, 5), the drawn rect elsewhere.
inline Sprite fruitPicture(const char* name, Color juice) {
    auto tex = std::make_shared<Texture2D>(16, 16, name, Color{0.2f, 0.8f, 0.2f, 1});
    tex->SetPixel(5, 5, juice);
    Sprite s;
    s.name = name;
    s.texture = tex;
    s.rect = {8, 8, 8, 8};
    return s;
}

struct PlayRig {
    explicit PlayRig(std::vector<Color> juices = {Color{1, 0, 0, 1}}, int width = 1920, int height = 1080,
                     uint64_t seed = 7)
        : world(seed) {
        world.screen.resize(width, height);
        for (size_t i = 0; i < juices.size(); ++i) {
            pictures.push_back(std::make_unique<Sprite>(fruitPicture("fruit", juices[i])));
            halves.push_back(std::make_unique<Sprite>(fruitPicture("half", juices[i])));
        }
        PlaySprites sprites;
        for (auto& p : pictures) sprites.fruits.push_back(p.get());
        for (auto& p : halves) sprites.halves.push_back(p.get());
        {
            World::BuildScope scope(world);
            GameObject& controller = world.create("GameManager");
            gm = &controller.AddComponent<GameManager>();
            gm->MainMenuSound = &controller.AddComponent<AudioSource>();
            gm->ArcadeModeMusic = &controller.AddComponent<AudioSource>();
            play = buildPlayObjects(world, sprites);
            gm->FS = play.fruitSpawner;
            gm->GMM = play.modes;
            gm->BM = play.blade;
            BombObjects bombs = buildBombObjects(world, BombSprites{}, {});
            gm->BS = bombs.bombSpawner;
            play.fruitSpawner->coinBagPref = bombs.coinBagTemplate;
            SpecialModeParticles specials = buildSpecialModeParticles(world, BombSprites{});
            gm->FreezeModeParticle = specials.freeze;
            gm->FrenzyModeParticle = specials.frenzy;
            start = &world.create("StartFruitGameOption");
            start->transform().localPosition = {0, 1};
            gm->StartFruitGameOption = start;
            buildInterfaceObjects(world, *gm);
            ShopObjects shops = buildShopObjects(world, *gm->UIM, *play.blade);
            gm->BBSM = shops.bladeShop;
            gm->BGM = shops.backgroundShop;
        }
        EXPECT_EQ(missingReferences(world), std::vector<std::string>{}) << "the field is wired as the game scene";
        step();
        gm->UIM->loading(false);  // as when the record has come in: the field is open to the blade
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.frame(kFrame);
    }
    void seconds(float s) { step(int(s * 60 + 0.5f)); }
    FruitSpawner& fs() { return *play.fruitSpawner; }
    Fruit& fruit(size_t i) { return *fs().pool()[i]->GetComponent<Fruit>(); }
    int activeFruits() {
        int n = 0;
        for (GameObject* f : fs().pool()) n += f->activeSelf() ? 1 : 0;
        return n;
    }
    /// Takes a fruit from the pool and throws it up like an ordinary throw, at x.
    Fruit& throwAt(float x, float up = 9) {
        Fruit* f = fs().getPooledFruit();
        f->transform().setPosition({x, -gm->ScreenBounds.y});
        f->body()->AddForce({0, up}, ForceMode2D::Impulse);
        return *f;
    }
    /// Every active root object named `name`.
    int count(const std::string& name) const {
        int n = 0;
        for (GameObject* r : world.roots()) n += (r->name() == name && !r->destroyed()) ? 1 : 0;
        return n;
    }
    std::vector<GameObject*> objects(const std::string& name) const {
        std::vector<GameObject*> out;
        for (GameObject* r : world.roots())
            if (r->name() == name && !r->destroyed()) out.push_back(r);
        return out;
    }

    World world;
    std::vector<std::unique_ptr<Sprite>> pictures, halves;
    GameManager* gm = nullptr;
    PlayObjects play;
    GameObject* start = nullptr;
};

}  // namespace zest::testing
