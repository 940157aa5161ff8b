// The ghost's strokes and score timeline: captured frame by frame, saved compactly, read back whole
// or refused with a reason.
#include "game/DailyGhost.hpp"

#include <gtest/gtest.h>

#include <string>

using zest::DailyGhost;
using zest::Vec2;

namespace {

// Each capture() takes up one frame, finger up or down, so the six calls fill frames 0 to 5.
// scored() takes no frame: it marks the frame about to be captured, so 1 counts from frame 1 and 3
// from frame 4.
DailyGhost sample() {
    DailyGhost g;
    g.day = "2026-12-25";
    g.capture(std::nullopt);          // frame 0: finger up
    g.scored(1);                      // the score of frame 1, then its point
    g.capture(Vec2{-1.234f, 0.5f});   // frames 1-3: a stroke
    g.capture(Vec2{-0.5f, 0.75f});
    g.capture(Vec2{0.256f, 1.0f});
    g.scored(3);
    g.capture(std::nullopt);          // 4
    g.capture(Vec2{2.0f, -3.0f});     // 5: a second stroke of one frame
    return g;
}

}  // namespace

TEST(DailyGhost, PlaysBackWhatWasCapturedFrameByFrame) {
    DailyGhost g = sample();
    EXPECT_EQ(g.frames, 6);
    EXPECT_EQ(g.score, 3);
    ASSERT_EQ(g.strokes.size(), 2u);
    // Points are kept to hundredths, so -1.234 reads back as -1.23 and 0.256 as 0.26. The seventh
    // entry asks for frame 6, one past the last captured frame, and must give no point.
    const std::optional<Vec2> expected[] = {std::nullopt, Vec2{-1.23f, 0.5f}, Vec2{-0.5f, 0.75f},
                                            Vec2{0.26f, 1.0f}, std::nullopt, Vec2{2.0f, -3.0f}, std::nullopt};
    for (int f = 0; f < 7; ++f) {
        std::optional<Vec2> p = g.pointAt(f);
        ASSERT_EQ(p.has_value(), expected[f].has_value()) << f;
        if (p) {
            EXPECT_FLOAT_EQ(p->x, expected[f]->x) << f;
            EXPECT_FLOAT_EQ(p->y, expected[f]->y) << f;
        }
    }
    // A score holds until the next one is recorded, and the last one also holds for frame 6, past
    // the end.
    const int scores[] = {0, 1, 1, 1, 3, 3, 3};  // after each frame
    for (int f = 0; f < 7; ++f) EXPECT_EQ(g.scoreAt(f), scores[f]) << f;
}

TEST(DailyGhost, TheSavedFormReadsBackTheSame) {
    DailyGhost g = sample();
    std::string text = g.toJson();
    // A stroke is its first frame, its first point in hundredths, then the step to each next
    // point. -123 + 73 = -50 and 50 + 25 = 75 give (-0.5, 0.75); adding 76 and 25 gives (0.26,
    // 1.0).
    EXPECT_NE(text.find(R"("strokes":[[1,-123,50,73,25,76,25],[5,200,-300]])"), std::string::npos) << text;
    std::string why;
    std::optional<DailyGhost> back = DailyGhost::fromJson(text, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->toJson(), text);
    for (int f = 0; f < 7; ++f) {
        ASSERT_EQ(back->pointAt(f).has_value(), g.pointAt(f).has_value()) << f;
        if (g.pointAt(f)) EXPECT_FLOAT_EQ(back->pointAt(f)->x, g.pointAt(f)->x) << f;
        EXPECT_EQ(back->scoreAt(f), g.scoreAt(f)) << f;
    }
}

TEST(DailyGhost, AMalformedGhostIsRefusedWithAReason) {
    // The well-formed text must pass first, so that the near copies below are refused for the one
    // thing changed in them.
    const char* ok = R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[[1,10,10,1,1]],"scores":[[1,3]]})";
    std::string why;
    ASSERT_TRUE(DailyGhost::fromJson(ok, why)) << why;
    // The reason is only a fragment to look for. In the case past the last frame, the stroke from
    // 4 has three points and so reaches frame 6, while six frames end at 5.
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"day":"2026-02-30","score":3,"frames":6,"strokes":[],"scores":[]})", "day"},
        {R"({"day":"2026-12-25","score":-1,"frames":6,"strokes":[],"scores":[]})", "score"},
        {R"({"day":"2026-12-25","score":3,"frames":999999999,"strokes":[],"scores":[]})", "frame count"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":{},"scores":[]})", "not lists"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[[1,10]],"scores":[]})", "malformed"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[[3,1,1],[2,1,1]],"scores":[]})", "out of order"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[[4,1,1,1,1,1,1]],"scores":[]})", "past its last frame"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[[1,1.5,1]],"scores":[]})", "no whole number"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[[1,999999,1,999999,1]],"scores":[]})", "out of range"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[],"scores":[[2,1],[2,3]]})", "score of the ghost"},
        {R"({"day":"2026-12-25","score":3,"frames":6,"strokes":[],"scores":[[7,1]]})", "score of the ghost"},
        {std::string(DailyGhost::kMaxTextBytes + 1, ' '), "larger than"},
        {std::string(300, '[') + std::string(300, ']'), "nests deeper"},
    };
    for (const Case& c : cases) {
        // A new string for each case keeps an earlier reason from matching.
        std::string reason;
        EXPECT_FALSE(DailyGhost::fromJson(c.text, reason)) << c.text.substr(0, 80);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text.substr(0, 80) << " -> " << reason;
    }
}

TEST(DailyGhost, CaptureStopsAtTheLongestGame) {
    DailyGhost g;
    g.day = "2026-12-25";
    // The ten captures beyond the limit must leave the frame count at kMaxFrames.
    for (int i = 0; i < DailyGhost::kMaxFrames + 10; ++i) g.capture(Vec2{0, 0});
    g.scored(5);
    EXPECT_EQ(g.frames, DailyGhost::kMaxFrames);
    EXPECT_TRUE(g.scores.empty());
    std::string why;
    // A ghost filled to the limit must still pass the reader's own checks on frame count and text
    // size.
    EXPECT_TRUE(DailyGhost::fromJson(g.toJson(), why)) << why;
}
