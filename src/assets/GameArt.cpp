/*
 * Builds the game's atlas, fonts and screen-sized background painters, either by drawing
 * everything or by reading saved bytes. Both ways fill the book, atlas and fonts first, then pack,
 * then call `coverBackgrounds`, which looks up sprites in the packed atlas. The process's copy
 * sits behind one mutex, and whichever call fills it first decides how it was made. Pictures put
 * off at construction wait in `later_` until the atlas asks for one of their sprites or
 * `drawNextLater` reaches them.
 */
#include "assets/GameArt.hpp"

#include <algorithm>
#include <mutex>

#include "assets/ArtAtlas.hpp"
#include "assets/ArtCache.hpp"
#include "assets/FontBaker.hpp"
#include "assets/Typesetter.hpp"
#include "engine/core/World.hpp"

namespace zest::art {

GameArt::GameArt(bool later) {
    Typesetter type;
    book_ = Art::generate(&type, later);
    ArtAtlas::moveTo(atlas_, book_);  // the book keeps names and sizes; the pixels live in the sprites
    FontBaker::bakeGameFonts(fonts_, atlas_);
    atlas_.pack();
    coverBackgrounds();
    later_ = std::move(book_.later);
    book_.later.clear();
    if (later_.empty()) return;
    // The callback holds `this`, so the object must stay at one address while its atlas can still
    // call back.
    atlas_.setDrawLater([this](const Sprite& s) {
        for (size_t i = 0; i < later_.size(); ++i)
            if (std::find(later_[i].sprites.begin(), later_[i].sprites.end(), s.name) != later_[i].sprites.end())
                return drawLater(i);
    });
}

void GameArt::drawLater(size_t i) {
    // The entry leaves the list before it is drawn, so a lookup of the same sprite meanwhile
    // cannot start it again. After the erase, `i` refers to the next entry or to none.
    LaterArt art = std::move(later_[i]);
    later_.erase(later_.begin() + std::ptrdiff_t(i));
    for (const ArtSprite& a : art.draw())
        if (const Sprite* s = atlas_.find(a.name))
            atlas_.redraw(*s, std::make_shared<const Texture2D>(ArtAtlas::toTexture(a.image, a.name)));
}

void GameArt::coverBackgrounds() {
    for (const BackgroundArt& b : book_.backgrounds)
        if (const Sprite* small = atlas_.find(b.sprite))
            picture_->add(*small, [name = b.sprite](int w, int h) { return Art::backgroundPainter(name, w, h); });
}

namespace {
std::mutex made;
std::unique_ptr<GameArt>& theArt() {
    static std::unique_ptr<GameArt> art;
    return art;
}
}  // namespace

GameArt& GameArt::instance() {
    // Construction runs with the lock held, and `std::mutex` is not recursive, so nothing the
    // constructor reaches may call `instance` or `shared`.
    std::lock_guard lock(made);
    if (!theArt()) theArt() = std::make_unique<GameArt>();
    return *theArt();
}

std::unique_ptr<GameArt> GameArt::restore(const ArtCache::Source& saved, size_t total, std::string& error) {
    std::unique_ptr<GameArt> art(new GameArt(Restoring{}));
    // A read that fails may have filled some of the parts, so the whole object is dropped.
    if (!ArtCache::read(saved, total, art->book_, art->atlas_, art->fonts_, error)) return nullptr;
    art->atlas_.pack();
    art->coverBackgrounds();
    return art;
}

std::unique_ptr<GameArt> GameArt::restore(std::span<const uint8_t> saved, std::string& error) {
    std::unique_ptr<GameArt> art(new GameArt(Restoring{}));
    if (!ArtCache::read(saved, art->book_, art->atlas_, art->fonts_, error)) return nullptr;
    art->atlas_.pack();
    art->coverBackgrounds();
    return art;
}

bool GameArt::restoreShared(const ArtCache::Source& saved, size_t total, std::string& error) {
    std::lock_guard lock(made);
    if (theArt()) {
        error = "the art is made already";
        return false;
    }
    theArt() = restore(saved, total, error);
    return theArt() != nullptr;
}

std::vector<uint8_t> GameArt::save() const { return ArtCache::write(book_, atlas_, fonts_); }

void GameArt::save(const ArtCache::Sink& sink) const { ArtCache::write(book_, atlas_, fonts_, sink); }

const GameArt& GameArt::shared() { return instance(); }

bool GameArt::makeSharedLeavingPicturesForLater() {
    std::lock_guard lock(made);
    if (theArt()) return false;
    theArt() = std::make_unique<GameArt>(true);
    return true;
}

bool GameArt::drawNextLater() {
    // With two entries left, the first call draws one and returns true; the second draws the last
    // and returns false.
    if (!later_.empty()) drawLater(0);
    return !later_.empty();
}

bool GameArt::drawLaterPicture() { return instance().drawNextLater(); }

void GameArt::releaseUploadedPixels() { instance().atlas_.releasePagePixels(); }

void GameArt::install(World& world) const {
    // The world gets plain pointers into this object, which therefore has to outlive the world's
    // use of them.
    world.renderables().atlas = &atlas_;
    world.renderables().fonts = &fonts_;
    world.renderables().screenPicture = picture_.get();
}

}  // namespace zest::art
