#pragma once
// A picture that covers the whole screen (the play field's background) drawn again at the screen's
// own resolution, so it stays crisp at any size. Small sprites that have such a drawing are added
// with a painter; when the frame shows one of them over the whole screen, the renderer asks for its
// stand-in at the screen's size. Until the stand-in is drawn the small sprite shows, stretched as
// before: the drawing is worked on a few rows per frame (`work`, never all at once), each band
// handed to the GPU side as it is drawn (or, without one, into a screen-sized RGBA8 page). A stand-in drawn for a
// size is kept while the screen stays within an eighth of it; a larger change, or another sprite,
// starts a new drawing while the old stand-in (or the small sprite) goes on showing.
//
// This is drawing only: nothing here changes what the game does or what it records.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace zest {

class ScreenPicture {
public:
    /// The stand-in's `atlasPage`: no atlas page (those count from 0) but the screen picture's own,
    /// which the sprite batch marks on the stand-in's vertices.
    static constexpr int kPage = 1 << 20;
    /// The largest side drawn: a larger screen shows the picture stretched. (GL ES 3 promises
    /// textures of 2,048; WebGL2 and desktop GPUs hold 4,096 and more.)
    static constexpr int kLargestSide = 4096;

    /// Draws one picture at a size fixed when it is made, a band of rows at a time.
    class Painter {
    public:
        virtual ~Painter() = default;
        /// Draws rows y0 .. y0 + rows - 1 (row 0 at the bottom) of the picture into those rows of
        /// `page`, which has the picture's size.
        void paint(Texture2D& page, int y0, int rows) { paint(page, y0, rows, y0); }
        /// The same rows into `into` from its row `at` on (a band of `rows` rows takes them at 0).
        virtual void paint(Texture2D& into, int y0, int rows, int at) = 0;
    };
    /// Makes the painter of a picture of width × height pixels.
    using MakePainter = std::function<std::unique_ptr<Painter>(int width, int height)>;
    /// Takes each band as it is drawn: `band`'s first `rows` rows are rows y0 .. y0 + rows - 1 of a
    /// width × height picture (a drawing starts at row 0). A GPU side that takes them so holds the
    /// picture itself: no page of the picture's size is kept on the CPU, only a band.
    using BandSink = std::function<void(const Texture2D& band, int y0, int rows, int width, int height)>;

    /// Gives `small` a stand-in drawn by `make`'s painters.
    void add(const Sprite& small, MakePainter make);
    /// Whether `sprite` has a stand-in drawing.
    bool covers(const Sprite* sprite) const;

    /// What to draw for `small` (a sprite this picture covers) shown over width × height screen
    /// pixels: its stand-in once one is drawn, else `small`. Asks for the stand-in at that size.
    const Sprite& standIn(const Sprite& small, int width, int height);
    /// Draws about `pixels` more of the asked stand-in (whole rows, at least one). True when that
    /// finished it: it is shown from now on, and `page` holds it for the GPU side — or, with a
    /// `sink`, the sink had each band and `page` stays empty.
    bool work(int pixels, const BandSink& sink = {});
    /// Whether there is a stand-in asked for that is not drawn yet.
    bool drawing() const;

    /// The stand-in shown: its pixels until `releasePixels`, then empty.
    const Texture2D& page() const { return *page_; }
    /// Raised each time another stand-in is shown.
    uint32_t version() const { return version_; }
    /// Frees the shown stand-in's pixels (the GPU holds them).
    void releasePixels() { page_->releasePixels(); }

private:
    struct Want {
        const Sprite* of = nullptr;
        int width = 0, height = 0;
    };
    static bool near(const Want& a, const Want& b);
    const MakePainter* painterOf(const Sprite* sprite) const;

    std::vector<std::pair<const Sprite*, MakePainter>> covered_;
    Want wanted_, shown_, drawn_;  // asked for last, shown, and being drawn
    std::unique_ptr<Painter> painter_;
    std::shared_ptr<Texture2D> page_ = std::make_shared<Texture2D>();
    std::shared_ptr<Texture2D> next_;  // the picture being drawn (without a sink)
    Texture2D band_;                   // the band being drawn (with a sink)
    int nextRow_ = 0;
    Sprite sprite_;  // the shown stand-in, on page kPage
    uint32_t version_ = 0;
};

}  // namespace zest
