/*
 * Drives the audio system without a sound device: time is advanced by `update` or `world.frame`,
 * and the mixed samples are read back and compared with sums worked out by hand. Clips of one
 * constant value make each sound recognisable by its level in the mix. Most checks go through the
 * fixture's `run`, which first throws away frames left from earlier steps, so index 0 of its
 * result is the first frame made by that call. The last test compares a silent world with a mixing
 * one, frame by frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

constexpr int kRate = AudioClip::kSampleRate;

AudioClipRef constantClip(const char* name, float seconds, float value) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(size_t(std::lround(seconds * kRate)), value);
    return c;
}

// Members are initialised in the order they are declared, and each of `audio`, `object` and
// `source` is made from one above it, so the order must stay.
struct Audio : ::testing::Test {
    World world;
    AudioSystem& audio = world.audio();
    GameObject& object = world.create("Channel");
    AudioSource& source = object.AddComponent<AudioSource>();
    std::vector<float> out;

    /// Runs `frames` output frames as an app does (update, then mix what it made, in frame-sized
    /// steps) and returns the left channel.
    std::vector<float> run(int frames) {
        // Two floats a frame, since the output is interleaved stereo. The extra 2 keep the buffer
        // from being empty when no frame is ready.
        std::vector<float> stale(2 * size_t(audio.framesReady()) + 2);
        audio.mix(stale.data(), audio.framesReady(), kRate);  // what earlier frames made, untaken
        std::vector<float> left;
        for (int done = 0; done < frames;) {
            // 735 frames are one sixtieth of a second at 44100 frames a second. The last step is
            // shorter: 882 frames run as 735 and then 147.
            int n = std::min(frames - done, 735);
            audio.update(float(n) / kRate);
            EXPECT_EQ(audio.framesReady(), n);
            // The filler is far outside the levels the tests expect, so a sample that `mix` failed
            // to write would show up in the result.
            out.assign(size_t(n) * 2, -9.0f);
            EXPECT_EQ(audio.mix(out.data(), n, kRate), n);
            for (int i = 0; i < n; ++i) left.push_back(out[size_t(2 * i)]);
            done += n;
        }
        return left;
    }
    static float peak(const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    }
    std::vector<TraceEvent> events() { return world.trace.drain(); }
};

}  // namespace

TEST_F(Audio, OneShotsMixWithTheMainClipOnOneChannel) {
    source.clip = constantClip("bed", 1.0f, 0.1f);
    source.loop = true;
    source.Play();
    auto shot = constantClip("shot", 0.01f, 0.15f);  // 441 frames
    source.PlayOneShot(shot, 1.0f);
    source.PlayOneShot(shot, 0.5f);
    // Twice the length of the shot: frame 440 is the last with the one-shots and frame 441 the
    // first without them.
    auto left = run(882);
    // The second one-shot plays at half scale, 0.15 * 0.5 = 0.075, so the sum is 0.325.
    EXPECT_NEAR(left[0], 0.1f + 0.15f + 0.075f, 1e-5f);
    EXPECT_NEAR(left[440], 0.1f + 0.15f + 0.075f, 1e-5f);
    EXPECT_NEAR(left[441], 0.1f, 1e-5f);  // both one-shots over, the bed goes on
    EXPECT_EQ(out[1], out[0]);           // the same on both stereo channels
    EXPECT_TRUE(source.isPlaying());
    // The looping main clip is still playing here, so `activeVoices` counts one-shots and not main
    // clips.
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST_F(Audio, AOneShotAloneKeepsTheChannelBusyUntilItEnds) {
    source.PlayOneShot(constantClip("shot", 0.1f, 0.2f), 1.0f);  // 4410 frames
    EXPECT_TRUE(source.isPlaying());
    // One frame short of the clip's 4410, so the next single frame must be the one that ends it.
    run(4409);
    EXPECT_TRUE(source.isPlaying());
    run(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Audio, OneShotsFollowTheChannelsVolumeAndPitchLive) {
    source.volume = 0.5f;
    source.PlayOneShot(constantClip("shot", 0.1f, 0.4f), 0.5f);
    // Clip level, one-shot scale and channel volume multiply: 0.4 * 0.5 * 0.5 = 0.1. Raising the
    // channel's volume to 1 below gives 0.2 for the same one-shot, already under way.
    EXPECT_NEAR(run(10)[0], 0.1f, 1e-5f);
    source.volume = 1.0f;
    source.pitch = 2.0f;  // the rest (4400 frames) now takes 2200
    EXPECT_NEAR(run(10)[0], 0.2f, 1e-5f);
    // With the 10 frames just run at pitch 2 this makes 2199 of the 2200 needed, which leaves
    // exactly one.
    run(2189);
    EXPECT_TRUE(source.isPlaying());
    run(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Audio, PitchSetsTheDurationInRealFrames) {
    struct Case { float pitch; int framesAt60; };
    // Half a second is 30 frames at 60 a second; the pitch divides that, giving 15 at pitch 2 and
    // 60 at pitch 0.5.
    for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
        SCOPED_TRACE(c.pitch);
        source.clip = constantClip("half-second", 0.5f, 0.2f);
        source.pitch = c.pitch;
        source.Play();
        for (int i = 0; i < c.framesAt60 - 1; ++i) world.frame(1.0f / 60);
        EXPECT_TRUE(source.isPlaying());
        world.frame(1.0f / 60);
        EXPECT_FALSE(source.isPlaying());
        // A clip that has run out leaves the position at the start, not at the clip's end.
        EXPECT_EQ(source.time(), 0.0f);
    }
}

TEST_F(Audio, PitchResamplesWithLinearInterpolation) {
    auto ramp = std::make_shared<AudioClip>();
    ramp->name = "ramp";
    for (int i = 0; i < 100; ++i) ramp->samples.push_back(i * 0.001f);
    source.clip = ramp;
    source.pitch = 0.5f;
    source.Play();
    // At pitch 0.5 output frame i reads the clip at position i / 2. Frame 1 falls at 0.5, between
    // 0 and 0.001, and frame 3 at 1.5, between 0.001 and 0.002.
    auto left = run(8);
    EXPECT_NEAR(left[1], 0.0005f, 1e-6f);  // halfway between the first two samples
    EXPECT_NEAR(left[3], 0.0015f, 1e-6f);
}

TEST_F(Audio, LoopingClipsWrapAndKeepPlaying) {
    source.clip = constantClip("loop", 0.1f, 0.2f);
    source.loop = true;
    source.Play();
    for (int i = 0; i < 60; ++i) world.frame(1.0f / 60);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.0f, 0.001f);  // one second = ten whole loops
    EXPECT_NEAR(run(16)[0], 0.2f, 1e-5f);
}

TEST_F(Audio, GlobalPauseSilencesAndHoldsEveryPosition) {
    source.clip = constantClip("music", 2.0f, 0.2f);
    source.Play();
    run(4410);
    float before = source.time();
    audio.setPaused(true);
    // While paused, updates still make their frames, as `run` checks, but the frames are silent
    // and the clip's position stays put.
    EXPECT_EQ(peak(run(8820)), 0.0f);
    EXPECT_FLOAT_EQ(source.time(), before);
    EXPECT_TRUE(source.isPlaying());  // muting does not change what the channel is doing
    audio.setPaused(false);
    EXPECT_NEAR(run(10)[0], 0.2f, 1e-5f);
    // Only the 10 frames run since the resume are added; the 8820 paused ones left no trace in the
    // position.
    EXPECT_NEAR(source.time(), before + 10.0f / kRate, 1e-6f);
}

TEST_F(Audio, WhileMutedOneShotsAreDroppedAndMainClipsWaitForTheResume) {
    audio.setPaused(true);
    source.PlayOneShot(constantClip("shot", 0.1f, 0.3f), 1.0f);
    // The one-shot is dropped at the call itself, not held back until the resume.
    EXPECT_EQ(audio.activeVoices(), 0);
    source.clip = constantClip("music", 1.0f, 0.2f);
    source.Play();
    run(4410);
    EXPECT_EQ(source.time(), 0.0f);
    audio.setPaused(false);
    auto left = run(10);
    // Had the one-shot been kept, this would read 0.2 + 0.3 = 0.5.
    EXPECT_NEAR(left[0], 0.2f, 1e-5f);  // the one-shot never sounds
}

TEST_F(Audio, ChannelPauseHoldsAndPlayResumes) {
    source.clip = constantClip("music", 1.0f, 0.2f);
    source.Play();
    run(1000);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    // Time passing on a paused channel must not move its position, which is still at frame 1000
    // afterwards.
    run(5000);
    EXPECT_NEAR(source.time(), 1000.0f / kRate, 1e-6f);
    source.Play();  // resumes where it was
    run(1000);
    EXPECT_NEAR(source.time(), 2000.0f / kRate, 1e-6f);
    source.Pause();
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    // `Play` depends on the channel's state: it goes on from the held position after `Pause`, but
    // restarts a clip that is already playing.
    source.Play();  // on a playing channel: from the start
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(Audio, StopEndsTheMainClipAndItsOneShotsWithAShortFade) {
    source.clip = constantClip("music", 1.0f, 0.2f);
    source.loop = true;
    source.Play();
    source.PlayOneShot(constantClip("shot", 1.0f, 0.2f), 1.0f);
    run(100);
    source.Stop();
    // The channel counts as stopped at once, although its sound is still fading out in the mix.
    EXPECT_FALSE(source.isPlaying());
    auto left = run(1000);
    // Clip and one-shot together gave 0.2 + 0.2 = 0.4. The first frame after `Stop` is already
    // below that but still close to it.
    EXPECT_LT(left[0], 0.4f);
    EXPECT_GT(left[0], 0.3f);  // fading, not cut
    // The fade is over after `kReleaseFrames` frames. The run of 1000 has to be longer than that
    // for this index to exist.
    EXPECT_EQ(left[AudioSystem::kReleaseFrames], 0.0f);
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST_F(Audio, PlayDelayedWaitsInRealTimeToTheFrame) {
    world.trace.setEnabled(true);
    world.time.timeScale = 0;  // game time stopped: the delay is real time
    source.clip = constantClip("late", 0.1f, 0.2f);
    source.PlayDelayed(0.25f);
    EXPECT_TRUE(source.isPlaying());
    world.frame(0.1f);
    // The trace entry is written when the clip starts to sound, not when `PlayDelayed` is called,
    // so there is none after 0.1 s.
    EXPECT_TRUE(events().empty());
    std::vector<float> sink(2 * size_t(audio.framesReady()));
    audio.mix(sink.data(), audio.framesReady(), kRate);  // the first 0.1 s, silent
    EXPECT_EQ(peak(sink), 0.0f);
    // 0.1 s is 4410 frames, already taken above, and the start is at frame 11025 (0.25 s). Within
    // this run that is index 11025 - 4410 = 6615.
    auto left = run(11025);  // 0.35 s in all: the start was at 0.25 s
    EXPECT_EQ(left[6614], 0.0f);
    EXPECT_NEAR(left[6615], 0.2f, 1e-5f);
    auto ev = events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, "sound");
    EXPECT_EQ(ev[0].find("clip")->s, "late");
}

TEST_F(Audio, InactiveChannelsDoNotPlay) {
    source.clip = constantClip("fuse", 1.0f, 0.2f);
    source.loop = true;
    object.SetActive(false);
    source.Play();
    source.PlayOneShot(source.clip, 1.0f);
    // Neither call starts anything on an inactive object.
    EXPECT_FALSE(source.isPlaying());
    object.SetActive(true);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    object.SetActive(false);  // switching off silences
    EXPECT_FALSE(source.isPlaying());
    object.SetActive(true);
    // Becoming active again does not bring back the clip that was cut off, even though it loops.
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Audio, PlayOnAwakeStartsOnTheFirstActivation) {
    GameObject& o = world.create("Music");
    // The object is switched off before the component is added, so `clip` and `playOnAwake` are
    // set by the time of its first activation.
    o.SetActive(false);
    auto& music = o.AddComponent<AudioSource>();
    music.clip = constantClip("music", 1.0f, 0.2f);
    music.playOnAwake = true;
    EXPECT_FALSE(music.isPlaying());
    o.SetActive(true);
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    o.SetActive(false);
    o.SetActive(true);
    // `playOnAwake` works once: after a `Stop`, a later activation does not start the clip again.
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(Audio, TemplateCopiesGetTheSettingsAndTheirOwnPlayback) {
    GameObject& tpl = world.createTemplate("Bomb");
    auto& fuse = tpl.AddComponent<AudioSource>();
    fuse.clip = constantClip("fuse", 1.0f, 0.2f);
    fuse.loop = true;
    fuse.volume = 0.5f;
    fuse.Play();  // a template never plays
    EXPECT_FALSE(fuse.isPlaying());
    GameObject& a = world.Instantiate(tpl);
    GameObject& b = world.Instantiate(tpl);
    a.GetComponent<AudioSource>()->Play();
    b.GetComponent<AudioSource>()->Play();
    // Each copy plays 0.2 at the volume 0.5 taken from the template, so the two add up to 0.2.
    EXPECT_NEAR(run(10)[0], 0.2f, 1e-5f);  // two fuses at volume 0.5
    world.Destroy(a);
    world.frame(0);
    EXPECT_TRUE(b.GetComponent<AudioSource>()->isPlaying());
    auto left = run(1000);
    // By the last of 1000 frames only the copy that was kept is heard: 0.2 * 0.5 = 0.1.
    EXPECT_NEAR(left[999], 0.1f, 1e-5f);  // the destroyed fuse faded out
}

TEST_F(Audio, MusicChannelsTraceTheirCallsAndOtherChannelsTraceSounds) {
    world.trace.setEnabled(true);
    GameObject& o = world.create("Menu");
    auto& music = o.AddComponent<AudioSource>();
    music.clip = constantClip("MainMenuMusic", 1.0f, 0.1f);
    // A channel with a `traceName` records its calls as "music" events under that name. `source`
    // has none set, so its starts appear as "sound" events with the clip's name.
    music.traceName = "MainMenuSound";
    music.Play();
    music.Pause();
    music.UnPause();
    music.Stop();
    source.clip = constantClip("Bomb-fuse", 1.0f, 0.1f);
    source.Play();
    source.PlayOneShot(constantClip("Button-Click", 0.01f, 0.1f), 1.0f);
    auto ev = events();
    // Four music calls, then one event for the main clip and one for the one-shot.
    ASSERT_EQ(ev.size(), 6u);
    const char* actions[] = {"play", "pause", "unpause", "stop"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ev[size_t(i)].type, "music");
        EXPECT_EQ(ev[size_t(i)].find("name")->s, "MainMenuSound");
        EXPECT_EQ(ev[size_t(i)].find("action")->s, actions[i]);
    }
    EXPECT_EQ(ev[4].type, "sound");
    EXPECT_EQ(ev[4].find("clip")->s, "Bomb-fuse");
    EXPECT_EQ(ev[5].find("clip")->s, "Button-Click");
}

TEST_F(Audio, ManyVoicesStayWithinThePoolAndBelowFullScale) {
    auto loud = constantClip("loud", 0.5f, 0.9f);
    // Three times as many one-shots as the pool has voices. The count stays at `kMaxVoices`
    // instead of growing or failing.
    for (int i = 0; i < 3 * AudioSystem::kMaxVoices; ++i) source.PlayOneShot(loud, 1.0f);
    EXPECT_EQ(audio.activeVoices(), AudioSystem::kMaxVoices);
    audio.setMasterVolume(1);
    auto left = run(1024);
    // The plain sum would be 0.9 times the number of voices, so it is the limiter that keeps
    // samples at or below 0.98. The peak check after the loop makes sure it does not do so by
    // muting.
    for (float x : left) {
        ASSERT_TRUE(std::isfinite(x));
        ASSERT_LE(std::fabs(x), 0.98f);
    }
    EXPECT_GT(peak(left), 0.9f);
    // Thirty frames are another 0.5 s, the full length of the clip, so every one-shot has ended
    // whatever was played before.
    for (int i = 0; i < 30; ++i) world.frame(1.0f / 60);
    EXPECT_EQ(audio.activeVoices(), 0);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Audio, QuietSumsPassUntouchedAndLoudOnesAreTurnedDownThenReleased) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "levels";
    clip->samples.assign(2048, 0.3f);
    clip->samples.insert(clip->samples.end(), 4410, 2.0f);  // 100 ms far above full scale
    clip->samples.insert(clip->samples.end(), 22050, 0.3f);
    source.clip = clip;
    source.Play();
    // The clip has three parts: 2048 quiet frames, a burst of 4410 and 22050 quiet ones. The
    // indices below are offsets into these, for instance 2048 + 1024 for a point well inside the
    // burst.
    auto left = run(int(clip->samples.size()));
    // Below the limit the gain is exactly 1, hence the strict comparison.
    EXPECT_FLOAT_EQ(left[100], 0.3f);
    EXPECT_LE(peak(left), 0.98f);
    EXPECT_GT(left[2048 + 1024], 0.6f);  // the limiter holds the burst near 0.7
    EXPECT_LT(left[2048 + 1024], 0.72f);
    EXPECT_LT(left[2048 + 4410 + 100], 0.3f);   // just after it, the gain is still down
    // The last quiet part lasts half a second, which is enough for the gain to return to within 1
    // percent of unity.
    EXPECT_NEAR(left.back(), 0.3f, 0.003f);     // and back to unity a while later
}

TEST_F(Audio, MixPullsAheadWhenTheSinkWantsMoreAndUpdateCatchesUp) {
    source.clip = constantClip("tone", 1.0f, 0.2f);
    source.Play();
    audio.update(100.0f / kRate);
    EXPECT_EQ(audio.framesReady(), 100);
    std::vector<float> buf(600, -1.0f);
    // Only 100 frames are ready, so `mix` makes the other 200 itself and moves playback on with
    // them, to frame 300.
    EXPECT_EQ(audio.mix(buf.data(), 300, kRate), 300);
    for (int i : {0, 99, 100, 299}) EXPECT_NEAR(buf[size_t(2 * i)], 0.2f, 1e-5f) << i;  // no gap
    EXPECT_NEAR(source.time(), 300.0f / kRate, 1e-6f);
    // These 200 frames were already made by `mix`, so the update yields nothing and leaves the
    // position alone. Without this, playback would run ahead of real time by whatever the sink had
    // pulled. The next update makes new frames again.
    audio.update(200.0f / kRate);  // time the sink already had
    EXPECT_EQ(audio.framesReady(), 0);
    EXPECT_NEAR(source.time(), 300.0f / kRate, 1e-6f);
    audio.update(100.0f / kRate);
    EXPECT_EQ(audio.framesReady(), 100);
    EXPECT_NEAR(source.time(), 400.0f / kRate, 1e-6f);
}

TEST_F(Audio, UntakenFramesAreKeptOnlyUpToTheRing) {
    source.clip = constantClip("tone", 1.0f, 0.2f);
    source.Play();
    // A quarter of a second is 11025 frames, more than the ring keeps when nobody calls `mix`.
    audio.update(0.25f);
    EXPECT_EQ(audio.framesReady(), AudioSystem::kRingFrames);
    EXPECT_NEAR(source.time(), 0.25f, 1e-5f);  // playback kept real time all the same
}

TEST_F(Audio, AnOutputRateChangeKeepsDelaysInSeconds) {
    source.clip = constantClip("tone", 1.0f, 0.2f);
    source.PlayDelayed(0.1f);
    std::vector<float> buf(2);
    // Asking for 0 frames takes no sound; the call is there to pass on the new output rate.
    audio.mix(buf.data(), 0, 48000);
    EXPECT_EQ(audio.outputRate(), 48000);
    // The delay was set before the rate changed. Kept as 4410 frames it would be over after 4410 /
    // 48000 = 0.092 s, and the clip would already be running here.
    audio.update(0.099f);
    EXPECT_EQ(source.time(), 0.0f);
    audio.update(0.011f);
    // 0.099 + 0.011 = 0.11 s have passed, so the clip is 0.01 s past its delayed start.
    EXPECT_NEAR(source.time(), 0.01f, 1e-4f);
}

TEST_F(Audio, AFullPoolGivesTheOldestVoicesPlaceToTheNewOne) {
    auto first = constantClip("first", 1.0f, 0.1f);
    auto quiet = constantClip("quiet", 1.0f, 0.004f);
    source.PlayOneShot(first, 1.0f);
    // Starts at 1 because "first" already holds a voice; the loop fills the pool exactly.
    for (int i = 1; i < AudioSystem::kMaxVoices; ++i) source.PlayOneShot(quiet, 1.0f);
    EXPECT_NEAR(run(10)[0], 0.1f + 0.004f * (AudioSystem::kMaxVoices - 1), 1e-4f);
    source.PlayOneShot(constantClip("new", 1.0f, 0.2f), 1.0f);  // takes the place of "first"
    EXPECT_EQ(audio.activeVoices(), AudioSystem::kMaxVoices);
    // The 0.1 of "first" is gone from the very first frame, so a voice that is replaced leaves no
    // fade behind in the mix.
    EXPECT_NEAR(run(10)[0], 0.2f + 0.004f * (AudioSystem::kMaxVoices - 1), 1e-4f);
}

// A silent system (replays nobody hears) mixes nothing but keeps every sound's time: each channel
// starts, loops and ends on the same frame as in a system that mixes.
TEST(AudioSilent, SoundsStartAndEndOnTheSameFramesAsWhenMixed) {
    World heard, silent;
    silent.audio().setSilent(true);
    struct Channel {
        const char* clip;
        float seconds, pitch;
        bool loop;
        float delay;  ///< < 0: played at once; else PlayDelayed
    } channels[] = {{"short", 0.05f, 1.0f, false, -1}, {"fast", 0.2f, 1.7f, false, -1}, {"slow", 0.1f, 0.6f, false, 0.03f},
                    {"loop", 0.04f, 1.3f, true, -1}, {"late", 0.08f, 1.0f, false, 0.2f}};
    // Both lists are filled in the order of `channels`, so `a[i]`, `b[i]` and `channels[i]` belong
    // together.
    std::vector<AudioSource*> a, b;
    for (World* w : {&heard, &silent})
        for (const Channel& c : channels) {
            AudioSource& s = w->create(c.clip).AddComponent<AudioSource>();
            s.clip = constantClip(c.clip, c.seconds, 0.2f);
            s.pitch = c.pitch;
            s.loop = c.loop;
            (w == &heard ? a : b).push_back(&s);
            if (c.delay < 0) s.Play();
            else s.PlayDelayed(c.delay);
            s.PlayOneShot(constantClip("shot", c.seconds * 0.7f, 0.1f));
        }
    std::vector<float> out(2 * 2048);
    for (int frame = 0; frame < 40; ++frame) {
        // Steps of two lengths, 735 and 588 frames, so that sounds end at varying points within a
        // step. Both fit the buffer of 2048 frames.
        const float dt = frame % 3 == 0 ? 1.0f / 60 : 1.0f / 75;
        for (World* w : {&heard, &silent}) {
            w->audio().update(dt);
            int n = w->audio().framesReady();
            // The silent world is mixed too: its frames must be taken like the others, and they
            // must be zeros.
            w->audio().mix(out.data(), n, kRate);
            if (w == &silent) {
                for (int i = 0; i < 2 * n; ++i) ASSERT_EQ(out[size_t(i)], 0.0f) << "frame " << frame;
            }
        }
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i]->isPlaying(), a[i]->isPlaying()) << channels[i].clip << " at frame " << frame;
        }
        // The looping channel (index 3) would never end by itself, so it is stopped in both
        // worlds. The others run out within the 40 frames, about 0.58 s.
        if (frame == 20) {
            a[3]->Stop();
            b[3]->Stop();
        }
    }
    int playingAtEnd = 0;
    for (AudioSource* s : a) playingAtEnd += s->isPlaying();
    EXPECT_EQ(playingAtEnd, 0) << "every sound had ended or stopped, so the comparison covered the ends";
}
