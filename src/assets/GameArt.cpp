#include "assets/GameArt.hpp"

#include "assets/ArtAtlas.hpp"
#include "assets/FontBaker.hpp"
#include "assets/Typesetter.hpp"
#include "engine/core/World.hpp"

namespace zest::art {

GameArt::GameArt() {
    Typesetter type;
    book_ = Art::generate(&type);
    ArtAtlas::addTo(atlas_, book_);
    FontBaker::bakeGameFonts(fonts_, atlas_);
    atlas_.pack();
}

const GameArt& GameArt::shared() {
    static const GameArt art;
    return art;
}

void GameArt::install(World& world) const {
    world.renderables().atlas = &atlas_;
    world.renderables().fonts = &fonts_;
}

}  // namespace zest::art
