// The sound manager: channel choice, pitch, random and repeating plays, unknown names, the single
// instance, and every clip name of the game present at start-up.
#include <gtest/gtest.h>

#include <memory>

#include "../game/GameWorld.hpp"
#include "audio/SoundManager.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/World.hpp"
#include "scene/GameScene.hpp"

using namespace zest;

namespace {

// The samples are constant and only their number matters: it sets how long a channel stays busy,
// 60 frames of a sixtieth for one second and 3 for 0.05 s.
AudioClipRef clip(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(size_t(seconds * AudioClip::kSampleRate), 0.1f);
    return c;
}

/// A world holding one sound manager with `channels` channels and clips "long" (1 s) and "short".
struct SoundWorld {
    explicit SoundWorld(int channels = 3) {
        // The trace must be on before anything plays, since sounds() learns of plays only from its
        // events.
        world.trace.setEnabled(true);
        world.log.setTap([this](std::string_view text, bool) { logs.emplace_back(text); });
        GameObject& obj = world.create("SoundManager");
        World::BuildScope scope(world);
        manager = &obj.AddComponent<SoundManager>();
        manager->SoundFiles = {clip("long", 1.0f), clip("short", 0.05f), clip("other", 0.05f)};
        for (int i = 0; i < channels; ++i) obj.AddComponent<AudioSource>();
    }
    ~SoundWorld() = default;
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.frame(1.0f / 60.0f);
    }
    // If the selected channel is not in the list, the result is the number of channels, which
    // matches no valid index.
    int channelOf() const {
        auto& ch = manager->channels();
        return int(std::find(ch.begin(), ch.end(), manager->selectedChannel()) - ch.begin());
    }
    // Draining empties the trace, so each call returns just the plays since the call before; an
    // event without a clip name appears as "?".
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (auto& e : world.trace.drain())
            if (e.type == "sound") out.push_back(e.find("clip") ? e.find("clip")->s : "?");
        return out;
    }
    World world;
    SoundManager* manager = nullptr;
    std::vector<std::string> logs;
};

}  // namespace

TEST(SoundManager, EveryClipNameTheGameUsesIsInTheIndexAtStartUp) {
    zest::testing::GameWorld g;
    g.step();
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_EQ(gameClipNames().size(), 30u);
    for (const std::string& name : gameClipNames()) EXPECT_TRUE(SoundManager::Instance->hasClip(name)) << name;
}

TEST(SoundManager, PicksTheFirstFreeChannelAndTheFirstWhenAllAreBusy) {
    SoundWorld s(3);
    s.step();
    std::vector<int> picked;
    for (int i = 0; i < 4; ++i) {
        s.manager->PlaySound("long", 1, false);
        picked.push_back(s.channelOf());
    }
    // No frame passes between the plays, so the one-second clips occupy channels 0, 1 and 2 in
    // turn, and the fourth play finds none free and takes channel 0 again.
    EXPECT_EQ(picked, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(s.sounds(), (std::vector<std::string>(4, "long")));
    s.step(70);  // every play is over
    s.manager->PlaySound("short", 1, false);
    EXPECT_EQ(s.channelOf(), 0);
}

TEST(SoundManager, APlayWithoutPitchChangeKeepsTheChannelsLastPitch) {
    SoundWorld s(1);
    s.step();
    // With a single channel both plays must land on this source, so its pitch can be compared
    // before and after.
    AudioSource& ch = *s.manager->channels()[0];
    s.manager->PlaySound("short", 1, true);
    float pitched = ch.pitch;
    EXPECT_GE(pitched, 0.8f);
    EXPECT_LE(pitched, 1.2f);
    // Ten frames are 0.17 s, enough for the short clip to end even at the lowest pitch, where it
    // lasts 0.05 / 0.8 = 0.06 s.
    s.step(10);
    s.manager->PlaySound("short", 1, false);
    EXPECT_EQ(ch.pitch, pitched);
}

TEST(SoundManager, RandomSoundWithOneNameAlwaysPlaysIt) {
    SoundWorld s;
    s.step();
    for (int i = 0; i < 20; ++i) s.manager->PlayRandomSound({"other"}, 1, true);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>(20, "other")));
}

// Three repeats at 0.5 s should come about 30 frames apart. Zero and negative counts play nothing.
TEST(SoundManager, RepeatingSoundWaitsInRealTimeAlsoWhilePaused) {
    struct Case {
        int repeats;
        size_t plays;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}, {-2, 0}};
    for (const Case& c : cases) {
        SoundWorld s;
        s.step();
        // Scaled time stands still from here on, so a wait measured in it would never end and only
        // the first play could be heard.
        s.world.time.timeScale = 0;
        s.manager->PlayRepeatingSound("short", 0.5f, c.repeats);
        std::vector<int64_t> frames;
        // 150 frames are 2.5 s, well past the third play, so a surplus fourth would be counted
        // too.
        for (int i = 0; i < 150; ++i) {
            // Sounds are collected before each step, so a play started directly by the call is
            // booked to the current frame.
            for (size_t n = s.sounds().size(); n > 0; --n) frames.push_back(s.world.time.frameCount);
            s.step();
        }
        EXPECT_EQ(frames.size(), c.plays) << c.repeats;
        for (size_t i = 1; i < frames.size(); ++i) EXPECT_NEAR(double(frames[i] - frames[i - 1]), 30, 1);
    }
}

TEST(SoundManager, AnUnknownNameIsLoggedOnceAndPlaysNothing) {
    SoundWorld s;
    s.step();
    s.manager->PlaySound("missing", 1, true);
    s.manager->PlaySound("missing", 1, false);
    // The random play shares the once-only log with the two direct ones: three attempts leave a
    // single line.
    s.manager->PlayRandomSound({"missing"}, 1, false);
    EXPECT_TRUE(s.sounds().empty());
    int lines = 0;
    for (auto& l : s.logs) lines += l.find("missing") != std::string::npos;
    EXPECT_EQ(lines, 1);
    s.manager->PlaySound("short", 1, false);  // the manager goes on
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"short"}));
}

TEST(SoundManager, ASecondManagerDestroysItsOwnObject) {
    SoundWorld s;
    s.step();
    GameObject& second = s.world.create("SecondSoundManager");
    second.AddComponent<AudioSource>();
    second.AddComponent<SoundManager>();
    // The id is taken while the object still exists; after the steps the reference may no longer
    // be used, and the lookup by id shows that the object is gone.
    ObjectId id = second.id();
    s.step(2);
    // The first manager must remain the instance when the later one removes itself.
    EXPECT_EQ(SoundManager::Instance, s.manager);
    EXPECT_EQ(s.world.find(id), nullptr);
}
