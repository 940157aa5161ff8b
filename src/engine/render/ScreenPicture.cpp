/*
 * Draws a larger version of a covered sprite in bands and swaps it in once the last row is done.
 * `standIn` records the wanted size and answers with what is ready, while repeated `work` calls
 * carry the drawing from `wanted_` through `drawn_` to `shown_`.
 */
#include "engine/render/ScreenPicture.hpp"

#include <algorithm>
#include <cstdlib>

namespace zest {

void ScreenPicture::add(const Sprite& small, MakePainter make) { covered_.emplace_back(&small, std::move(make)); }

const ScreenPicture::MakePainter* ScreenPicture::painterOf(const Sprite* sprite) const {
    for (const auto& [s, make] : covered_)
        if (s == sprite) return &make;
    return nullptr;
}

bool ScreenPicture::covers(const Sprite* sprite) const { return sprite && painterOf(sprite); }

// The second size sets the tolerance: against a width of 1920, 240 off still passes (240 * 8 =
// 1920) and 241 does not. A null sprite is near nothing, so a fresh `shown_` counts as undrawn.
bool ScreenPicture::near(const Want& a, const Want& b) {
    return a.of == b.of && a.of && std::abs(a.width - b.width) * 8 <= b.width && std::abs(a.height - b.height) * 8 <= b.height;
}

const Sprite& ScreenPicture::standIn(const Sprite& small, int width, int height) {
    // As large as asked, within the largest side drawn, in the asked shape.
    const float k = std::min(1.0f, float(kLargestSide) / float(std::max({width, height, 1})));
    wanted_ = {&small, std::max(1, int(float(width) * k)), std::max(1, int(float(height) * k))};
    return shown_.of == &small ? sprite_ : small;
}

bool ScreenPicture::drawing() const { return covers(wanted_.of) && !near(shown_, wanted_); }

bool ScreenPicture::work(int pixels, const BandSink& sink) {
    if (!drawing()) {
        // The wish may have gone back to what is already shown, so a half-done drawing is dropped
        // here.
        painter_.reset();
        next_.reset();
        band_ = Texture2D();
        return false;
    }
    if (!painter_ || !near(drawn_, wanted_)) {
        drawn_ = wanted_;
        painter_ = (*painterOf(drawn_.of))(drawn_.width, drawn_.height);
        next_ = sink ? nullptr : std::make_shared<Texture2D>(drawn_.width, drawn_.height, "screen picture");
        nextRow_ = 0;
    }
    // For 100000 pixels at 1920 x 1080 this gives 52 rows a call, and 40 for the last band, from
    // row 1040.
    const int rows = std::min(std::max(1, pixels / drawn_.width), drawn_.height - nextRow_);
    if (next_) {
        painter_->paint(*next_, nextRow_, rows);
    } else {
        if (band_.width() != drawn_.width || band_.height() < rows) band_ = Texture2D(drawn_.width, rows, "screen picture band");
        painter_->paint(band_, nextRow_, rows, 0);
        if (sink) sink(band_, nextRow_, rows, drawn_.width, drawn_.height);
    }
    nextRow_ += rows;
    if (nextRow_ < drawn_.height) return false;

    shown_ = drawn_;
    page_ = next_ ? std::move(next_) : std::make_shared<Texture2D>();  // with a sink the GPU side holds it
    band_ = Texture2D();
    painter_.reset();
    sprite_.name = "screen picture";
    sprite_.texture = page_;
    sprite_.rect = {0, 0, shown_.width, shown_.height};
    sprite_.pivot = shown_.of->pivot;
    // Keeps the world height: 180 rows at 100 per unit, redrawn with 1080 rows, become 600 per
    // unit, 1.8 units either way.
    sprite_.pixelsPerUnit = shown_.of->pixelsPerUnit * float(shown_.height) / float(std::max(1, shown_.of->rect.h));
    sprite_.atlasPage = kPage;
    sprite_.uv = {0, 0, 1, 1};
    ++version_;
    return true;
}

}  // namespace zest
