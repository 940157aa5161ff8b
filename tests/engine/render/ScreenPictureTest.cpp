// Stand-ins drawn at the screen's resolution: the small sprite shows until one is drawn, a few rows a
// frame; a drawn one is kept while the screen stays near its size, and another size or sprite is
// drawn anew while the old picture goes on showing.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/Art.hpp"
#include "assets/GameArt.hpp"
#include "engine/render/ScreenPicture.hpp"

using namespace zest;
using art::Art;
using art::GameArt;

namespace {

struct Pictures {
    ScreenPicture picture;
    const Sprite& wood = GameArt::shared().sprite("bg_wood");
    const Sprite& night = GameArt::shared().sprite("bg_night");

    Pictures() {
        for (const Sprite* s : {&wood, &night})
            picture.add(*s, [name = s->name](int w, int h) { return Art::backgroundPainter(name, w, h); });
    }
    /// Frames of work until the asked picture is drawn (each asks again, as every frame does).
    int drawn(const Sprite& s, int w, int h, int pixels) {
        int frames = 0;
        for (; picture.drawing() && frames < 10000; ++frames) {
            picture.standIn(s, w, h);
            picture.work(pixels);
        }
        return frames;
    }
};

}  // namespace

TEST(ScreenPicture, TheSmallSpriteShowsUntilItsStandInIsDrawnAFewRowsAFrame) {
    Pictures p;
    EXPECT_FALSE(p.picture.covers(&GameArt::shared().sprite("fruit_apple")));
    EXPECT_EQ(&p.picture.standIn(p.wood, 320, 180), &p.wood);
    EXPECT_TRUE(p.picture.drawing());
    EXPECT_EQ(p.drawn(p.wood, 320, 180, 320 * 20), 9);  // 180 rows, 20 a frame

    const Sprite& shown = p.picture.standIn(p.wood, 320, 180);
    EXPECT_EQ(shown.atlasPage, ScreenPicture::kPage);
    EXPECT_EQ(shown.rect, (PixelRect{0, 0, 320, 180}));
    EXPECT_FLOAT_EQ(shown.size().x, p.wood.size().x);  // as large in the world as the small sprite
    EXPECT_EQ(p.picture.version(), 1u);
    // The page is the painter's picture at that size.
    Texture2D direct(320, 180);
    Art::backgroundPainter("bg_wood", 320, 180)->paint(direct, 0, 180);
    EXPECT_EQ(p.picture.page().pixels(), direct.pixels());

    p.picture.releasePixels();  // the GPU holds it: the stand-in still shows
    EXPECT_EQ(p.picture.page().width(), 0);
    EXPECT_EQ(&p.picture.standIn(p.wood, 320, 180), &shown);
}

TEST(ScreenPicture, ANearSizeKeepsTheStandInAndAnotherSizeOrSpriteIsDrawnAnew) {
    Pictures p;
    p.picture.standIn(p.wood, 320, 180);
    p.drawn(p.wood, 320, 180, 1 << 20);
    const Sprite& wood320 = p.picture.standIn(p.wood, 320, 180);

    struct Case {
        int w, h;
        bool drawsAnew;
    } cases[] = {{340, 190, false}, {300, 170, false}, {240, 180, true}, {320, 210, true}, {640, 360, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(&p.picture.standIn(p.wood, c.w, c.h), &wood320) << c.w << "x" << c.h;  // the old one, stretched
        EXPECT_EQ(p.picture.drawing(), c.drawsAnew) << c.w << "x" << c.h;
    }
    EXPECT_EQ(p.picture.page().width(), 320);

    // Another background: its own small sprite until its stand-in is drawn.
    EXPECT_EQ(&p.picture.standIn(p.night, 320, 180), &p.night);
    p.picture.work(320 * 90);
    EXPECT_EQ(&p.picture.standIn(p.night, 320, 180), &p.night);  // half drawn
    p.drawn(p.night, 320, 180, 320 * 90);
    EXPECT_EQ(p.picture.standIn(p.night, 320, 180).atlasPage, ScreenPicture::kPage);
    EXPECT_EQ(p.picture.version(), 2u);
    // Back to the first: drawn again, the night's stand-in showing for neither.
    EXPECT_EQ(&p.picture.standIn(p.wood, 320, 180), &p.wood);
    EXPECT_TRUE(p.picture.drawing());
}

TEST(ScreenPicture, AScreenLargerThanTheLargestSideIsDrawnAtTheLargestSideInItsShape) {
    Pictures p;
    p.picture.standIn(p.wood, 2 * ScreenPicture::kLargestSide, ScreenPicture::kLargestSide / 4);
    p.drawn(p.wood, 2 * ScreenPicture::kLargestSide, ScreenPicture::kLargestSide / 4, 1 << 24);
    EXPECT_EQ(p.picture.page().width(), ScreenPicture::kLargestSide);
    EXPECT_EQ(p.picture.page().height(), ScreenPicture::kLargestSide / 8);
}

TEST(ScreenPicture, WithABandSinkOnlyABandIsKeptAndTheBandsMakeThePicture) {
    Pictures p;
    Texture2D gathered(320, 180);
    int bands = 0, largestBand = 0;
    const ScreenPicture::BandSink sink = [&](const Texture2D& band, int y0, int rows, int w, int h) {
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 180);
        ASSERT_EQ(band.width(), 320);
        ++bands;
        largestBand = std::max(largestBand, band.height());
        std::copy_n(band.data(), size_t(rows) * 320, gathered.data() + size_t(y0) * 320);
    };
    p.picture.standIn(p.wood, 320, 180);
    int frames = 0;
    while (!p.picture.work(320 * 50, sink)) ++frames;  // 50 rows a frame: 50, 50, 50, 30
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(bands, 4);
    EXPECT_EQ(largestBand, 50) << "one band of the rows asked for, never the whole picture";
    EXPECT_EQ(p.picture.page().width(), 0) << "the sink holds the picture";
    EXPECT_EQ(p.picture.standIn(p.wood, 320, 180).atlasPage, ScreenPicture::kPage);

    Texture2D direct(320, 180);
    Art::backgroundPainter("bg_wood", 320, 180)->paint(direct, 0, 180);
    EXPECT_EQ(gathered.pixels(), direct.pixels());
}
