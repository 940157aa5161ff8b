/*
 * Checks the arithmetic of an audio sink that plays nothing: how many frames it asks for as time
 * passes, and the peak and RMS it reports for what was written.
 */
#include "platform/headless/HeadlessAudioSink.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zest;

TEST(HeadlessAudioSink, WantsExactlyTheFramesOfTheTimeThatPassed) {
    HeadlessAudioSink sink(44100);
    int64_t total = 0;
    // 600 steps of 1/60 s are ten seconds, so 10 * 44100 = 441000 frames; 1.0f / 60.0f is not
    // exact, hence the tolerance of one frame.
    for (int i = 0; i < 600; ++i) total += sink.framesWanted(1.0f / 60.0f);
    EXPECT_NEAR(double(total), 441000.0, 1.0) << "fractions carry over, nothing is lost to rounding";
    EXPECT_EQ(sink.framesWanted(0), 0);

    const float samples[] = {0, 0, 0.25f, -0.5f, 0, 0};
    // Three stereo frames, of which only the middle one (0.25, -0.5) is not silent; the peak is
    // the largest magnitude in either channel.
    sink.write(samples, 3);
    EXPECT_EQ(sink.framesWritten(), 3);
    EXPECT_EQ(sink.soundFrames(), 1);
    EXPECT_FLOAT_EQ(sink.peak(), 0.5f);
}

TEST(HeadlessAudioSink, TheLevelOfTheLastSecond) {
    // Blocks of a constant level, written in frame-sized pieces; the figures cover the last second.
    struct Block {
        float level;
        int frames;
    };
    // In the last row the 0.9 second has dropped out of the window, leaving half a second at 0.4
    // and half at 0: sqrt(0.16 / 2) = 0.4 / sqrt(2), about 0.283.
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        float peak, rms;
    } cases[] = {
        {"nothing yet", {}, 0, 0},
        {"silence", {{0, 44100}}, 0, 0},
        {"half a second so far", {{0.5f, 22050}}, 0.5f, 0.5f},
        {"a loud start long gone", {{0.9f, 44100}, {0.25f, 44100}}, 0.25f, 0.25f},
        {"half loud, half silent", {{0.9f, 44100}, {0.4f, 22050}, {0, 22050}}, 0.4f, 0.4f / std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessAudioSink sink(44100);
        std::vector<float> piece(2 * 735);
        for (const Block& b : c.blocks) {
            for (int left = b.frames; left > 0; left -= 735) {
                const int n = std::min(left, 735);
                for (int i = 0; i < n; ++i) {
                    piece[2 * size_t(i)] = b.level;
                    piece[2 * size_t(i) + 1] = -b.level;  // the sign does not matter
                }
                sink.write(piece.data(), n);
            }
        }
        HeadlessAudioSink::Level level = sink.lastSecond();
        EXPECT_NEAR(level.peak, c.peak, 1e-6f);
        EXPECT_NEAR(level.rms, c.rms, 1e-4f);
    }
}
