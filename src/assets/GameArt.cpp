#include "assets/GameArt.hpp"

#include "assets/ArtAtlas.hpp"
#include "assets/FontBaker.hpp"
#include "assets/Typesetter.hpp"
#include "engine/core/World.hpp"

namespace zest::art {

GameArt::GameArt() {
    Typesetter type;
    book_ = Art::generate(&type);
    ArtAtlas::moveTo(atlas_, book_);  // the book keeps names and sizes; the pixels live in the sprites
    FontBaker::bakeGameFonts(fonts_, atlas_);
    atlas_.pack();
}

GameArt& GameArt::instance() {
    static GameArt art;
    return art;
}

const GameArt& GameArt::shared() { return instance(); }

void GameArt::releaseUploadedPixels() { instance().atlas_.releasePagePixels(); }

void GameArt::install(World& world) const {
    world.renderables().atlas = &atlas_;
    world.renderables().fonts = &fonts_;
}

}  // namespace zest::art
