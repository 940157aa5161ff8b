/*
 * Synthesizes the game's sound clips and music once for the whole suite and checks them as plain
 * sample data, without playing anything. A measuring helper reduces a clip to its peak, mean,
 * loudest short stretch and typical step between samples, and the tests hold these against limits
 * for one-shots and for loops. The remaining tests compare names, lengths and exact samples,
 * including those of clips made on demand against the ones made at once. The shared clips are only
 * read, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include "assets/synth/Finish.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "assets/SoundLibrary.hpp"

using namespace zest;

namespace {

// The mean shows a DC offset, loudestRms is the level of the loudest 50 ms, and diffRms is the
// typical step between neighbouring samples, the yardstick for a loop's join.
struct Stats {
    float peak = 0, mean = 0, loudestRms = 0, diffRms = 0;
    bool finite = true;
};

// The clip must hold samples already, because the mean and diffRms divide by their count.
Stats measure(const AudioClip& c) {
    Stats s;
    const auto& x = c.samples;
    double sum = 0, diff2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        s.finite = s.finite && std::isfinite(x[i]);
        s.peak = std::max(s.peak, std::fabs(x[i]));
        sum += x[i];
        if (i) diff2 += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    s.mean = float(sum / double(x.size()));
    s.diffRms = float(std::sqrt(diff2 / double(x.size())));
    const size_t win = AudioClip::kSampleRate / 20;
    // Windows of a twentieth of a second start every quarter window, so a short burst falls almost
    // whole into at least one of them.
    for (size_t at = 0; at < x.size(); at += win / 4) {
        double e = 0;
        size_t end = std::min(x.size(), at + win);
        for (size_t i = at; i < end; ++i) e += double(x[i]) * x[i];
        // Windows cut off by the clip's end are still divided by the full length, so a few loud
        // last samples do not count as a loud stretch. A clip shorter than one window is divided
        // by its own length instead.
        s.loudestRms = std::max(s.loudestRms, float(std::sqrt(e / double(std::min(win, x.size())))));
    }
    return s;
}

// The floor keeps silence away from log10(0): it reads as -180 dB. An amplitude of 0.5 gives about
// -6 dB.
float db(float v) { return 20 * std::log10(std::max(v, 1e-9f)); }

class SoundLibrary : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the costly synthesis is not repeated for each
    // one.
    static void SetUpTestSuite() {
        clips_ = synthesizeSoundClips();
        music_ = synthesizeMusic();
    }
    static std::vector<AudioClipRef> clips_, music_;
};
std::vector<AudioClipRef> SoundLibrary::clips_, SoundLibrary::music_;

const char* const kGameClipNames[] = {
    "Combo", "combo-3", "Critical", "pome-slice-1", "pome-slice-2", "pome-slice-3", "Impact-Banana",
    "Impact-kiwifruit", "Impact-Pineapple", "Impact-Plum", "Impact-Watermelon", "Splatter-Medium-1",
    "Splatter-Medium-2", "Splatter-Small-1", "Splatter-Small-2", "powerup-peach", "Throw-fruit", "CoinBagSpawn",
    "CoinBagSliced", "Throw-bomb", "Bomb-explode", "menu-bomb", "pome-rampdown", "Game-Mode-Select",
    "continued-game", "Bonus-Banana-Freeze", "Bonus-Banana-Frenzy", "time-up", "Game-Over", "Button-Click",
};

}  // namespace

TEST_F(SoundLibrary, EveryClipNameOfTheGameExistsExactlyOnce) {
    static_assert(std::size(kGameClipNames) == 30);
    std::map<std::string, int> count;
    for (auto& c : clips_) ++count[c->name];
    // Looking up a missing name adds it with a count of 0, so it fails here and again in the last
    // loop, which also catches duplicates among names not listed.
    for (const char* name : kGameClipNames) EXPECT_EQ(count[name], 1) << name;
    EXPECT_EQ(count["Bomb-fuse"], 1);
    for (auto& [name, n] : count) EXPECT_EQ(n, 1) << name;
}

TEST_F(SoundLibrary, OneShotsAreCleanAndSimilarlyLoud) {
    for (auto& c : clips_) {
        if (c->loops) continue;
        SCOPED_TRACE(c->name);
        Stats s = measure(*c);
        // Also guarantees that the four samples read from each end below exist and do not overlap.
        ASSERT_GT(c->samples.size(), 100u);
        EXPECT_LE(c->length(), 2.5f);
        EXPECT_TRUE(s.finite);
        EXPECT_LE(s.peak, 0.8913f);      // below -1 dBFS
        EXPECT_LT(std::fabs(s.mean), 1e-4f);  // no DC offset
        EXPECT_LT(std::fabs(c->samples.front()), 1e-4f);  // no click at either end
        EXPECT_LT(std::fabs(c->samples.back()), 1e-4f);
        float fadeIn = 0, fadeOut = 0;
        for (size_t i = 0; i < 4; ++i) {
            fadeIn = std::max(fadeIn, std::fabs(c->samples[i]));
            fadeOut = std::max(fadeOut, std::fabs(c->samples[c->samples.size() - 1 - i]));
        }
        EXPECT_LT(fadeIn, 0.02f);
        EXPECT_LT(fadeOut, 0.02f);
        // Audible, and none much louder than the rest (the recipes' levels, lifted for the mix).
        EXPECT_GT(db(s.loudestRms), -26.0f + synth::kOneShotLiftDb);
        // Both bounds move with the lift, so the permitted band stays 17 dB wide whatever its
        // value.
        EXPECT_LT(db(s.loudestRms), -9.0f + synth::kOneShotLiftDb);
    }
}

TEST_F(SoundLibrary, LoopsJoinWithoutAJump) {
    std::vector<AudioClipRef> loops = music_;
    for (auto& c : clips_)
        if (c->loops) loops.push_back(c);
    // Two pieces of music and exactly one looping clip among the sounds.
    ASSERT_EQ(loops.size(), 3u);
    for (auto& c : loops) {
        SCOPED_TRACE(c->name);
        Stats s = measure(*c);
        EXPECT_TRUE(c->loops);
        EXPECT_TRUE(s.finite);
        EXPECT_LE(s.peak, 0.8913f);
        EXPECT_LT(std::fabs(s.mean), 1e-4f);
        float join = std::fabs(c->samples.front() - c->samples.back());
        // On repeat the last sample is followed by the first, so that step must not stand out: up
        // to four times the clip's own typical step is accepted.
        EXPECT_LT(join, 4 * s.diffRms) << "join " << join << " typical step " << s.diffRms;
        EXPECT_GT(db(s.loudestRms), -30.0f);
    }
}

TEST_F(SoundLibrary, MusicLoopsAreNamedAndLastTenToTwentySeconds) {
    ASSERT_EQ(music_.size(), 2u);
    EXPECT_EQ(music_[0]->name, "MainMenuMusic");
    EXPECT_EQ(music_[1]->name, "ArcadeMusic");
    for (auto& m : music_) {
        EXPECT_GE(m->length(), 10.0f) << m->name;
        EXPECT_LE(m->length(), 20.0f) << m->name;
    }
}

TEST_F(SoundLibrary, SynthesisIsDeterministic) {
    auto again = synthesizeSoundClips();
    ASSERT_EQ(again.size(), clips_.size());
    // Samples are compared for exact equality, so noise or random choices in the synthesis must
    // repeat identically from call to call.
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i]->samples, clips_[i]->samples) << again[i]->name;
}

TEST_F(SoundLibrary, ClipsMadeOnDemandWaitForTheirUseAndMatchThoseMadeAtOnce) {
    // Each case pairs a function that makes clips on demand with the fixture's finished list, in
    // the same order, so index i names the same clip in both.
    struct Case { const char* what; std::vector<AudioClipRef> (*onDemand)(); const std::vector<AudioClipRef>* atOnce; };
    const Case cases[] = {{"clips", soundClipsOnDemand, &clips_}, {"music", musicOnDemand, &music_}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AudioClipRef> lazy = c.onDemand();
        ASSERT_EQ(lazy.size(), c.atOnce->size());
        for (size_t i = 0; i < lazy.size(); ++i) {
            EXPECT_FALSE(lazy[i]->made()) << lazy[i]->name;
            EXPECT_TRUE(lazy[i]->samples.empty()) << lazy[i]->name;  // nothing synthesized yet
            EXPECT_EQ(lazy[i]->name, (*c.atOnce)[i]->name);
            EXPECT_EQ(lazy[i]->loops, (*c.atOnce)[i]->loops);
        }
        // First use (the mixer's read, a length) makes the same samples.
        EXPECT_EQ(lazy[0]->ready(), (*c.atOnce)[0]->samples) << lazy[0]->name;
        EXPECT_FLOAT_EQ(lazy[1]->length(), (*c.atOnce)[1]->length()) << lazy[1]->name;
        // The rest come one a call from the pending list, then none is left.
        size_t made = 0;
        while (synthesizePendingClip()) ++made;
        // Two clips were already made by the first uses above, so at least the rest must come from
        // the list. For the two pieces of music that bound is 0.
        EXPECT_GE(made, lazy.size() - 2);
        EXPECT_FALSE(synthesizePendingClip());
        for (size_t i = 0; i < lazy.size(); ++i) {
            EXPECT_TRUE(lazy[i]->made()) << lazy[i]->name;
            EXPECT_EQ(lazy[i]->samples, (*c.atOnce)[i]->samples) << lazy[i]->name;
        }
    }
}
