#include "platform/headless/HeadlessAudioSink.hpp"

#include <gtest/gtest.h>

using namespace zest;

TEST(HeadlessAudioSink, WantsExactlyTheFramesOfTheTimeThatPassed) {
    HeadlessAudioSink sink(44100);
    int64_t total = 0;
    for (int i = 0; i < 600; ++i) total += sink.framesWanted(1.0f / 60.0f);
    EXPECT_NEAR(double(total), 441000.0, 1.0) << "fractions carry over, nothing is lost to rounding";
    EXPECT_EQ(sink.framesWanted(0), 0);

    const float samples[] = {0, 0, 0.25f, -0.5f, 0, 0};
    sink.write(samples, 3);
    EXPECT_EQ(sink.framesWritten(), 3);
    EXPECT_EQ(sink.soundFrames(), 1);
    EXPECT_FLOAT_EQ(sink.peak(), 0.5f);
}
