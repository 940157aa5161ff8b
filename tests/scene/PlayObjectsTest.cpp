// The play objects built from the game's art: every fruit type gives its own juice colour.
#include <gtest/gtest.h>

#include "assets/GameArt.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/core/World.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "scene/PlayObjects.hpp"

using namespace zest;

TEST(PlayObjects, EveryFruitTypeOfTheArtGivesItsJuiceColourFromTexelFiveFive) {
    const art::GameArt& art = art::GameArt::shared();
    PlaySprites sprites = artPlaySprites(art);
    ASSERT_EQ(sprites.fruits.size(), art.book().fruits.size());
    ASSERT_EQ(sprites.halves.size(), sprites.fruits.size());
    World world;
    PlayObjects play;
    {
        World::BuildScope scope(world);
        play = buildPlayObjects(world, sprites);
    }
    Fruit* fruit = play.fruitSpawner->getPooledFruit();
    ASSERT_NE(fruit, nullptr);
    for (size_t i = 0; i < sprites.fruits.size(); ++i) {
        ASSERT_NE(sprites.fruits[i], nullptr) << art.book().fruits[i].kind;
        ASSERT_NE(sprites.halves[i], nullptr) << art.book().fruits[i].kind;
        fruit->ChangeFruitSprite(sprites.fruits[i], sprites.halves[i]);
        const Color want = art.book().fruits[i].juice, got = fruit->juiceColor();
        EXPECT_NEAR(got.r, want.r, 1 / 255.0f) << art.book().fruits[i].kind;
        EXPECT_NEAR(got.g, want.g, 1 / 255.0f) << art.book().fruits[i].kind;
        EXPECT_NEAR(got.b, want.b, 1 / 255.0f) << art.book().fruits[i].kind;
        EXPECT_GT(got.a, 0.5f) << art.book().fruits[i].kind;
    }
}
