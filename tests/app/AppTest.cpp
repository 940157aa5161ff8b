/*
 * Builds an App on in-memory platform parts and checks what it does with them at start and in each
 * frame. Each test fills in a Platform and its AppOptions first, then constructs the App, whose
 * constructor already creates the world and tries to load the start scene. From there
 * app.frame(dt) drives everything: finished HTTP requests and service results come in, the world
 * advances, the GPU renders and the mixer writes sound. The tests read the outcome back from the
 * world and from the fakes.
 */
#include "app/App.hpp"

#include <gtest/gtest.h>

#include "app/Scenes.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "platform/headless/HeadlessAudioSink.hpp"
#include "platform/headless/MemoryLogSink.hpp"
#include "platform/headless/MemoryStore.hpp"
#include "platform/headless/NullGpu.hpp"
#include "platform/headless/OfflineHttp.hpp"
#include "platform/services/Services.hpp"

using namespace zest;

namespace {

// The platform holds plain pointers to its sibling members, so a Headless must stay where it was
// built, and it has to be declared before the App so that it outlives it.
struct Headless {
    MemoryLogSink log;
    MemoryStore store;
    OfflineHttp http;
    NullGpu gpu{1280, 720};
    Platform platform;
    Headless() {
        platform.log = &log;
        platform.store = &store;
        platform.http = &http;
        platform.gpu = &gpu;
    }
};

}  // namespace

TEST(App, BuildsTheWorldAndStartsInTheGameOrElseTheDemo) {
    Headless h;
    std::vector<std::string> seen;
    AppOptions options;
    options.seed = 7;
    // Runs inside App's constructor while the scene name is still empty, which gives the one entry
    // expected in `seen`.
    options.onWorldCreated = [&](World& w) {
        seen.push_back(w.sceneName().empty() ? "before any scene" : w.sceneName());
        EXPECT_EQ(w.platform, &h.platform);
    };
    App app(h.platform, options);
    EXPECT_EQ(seen, (std::vector<std::string>{"before any scene"}));
    const std::string expected = app.world().hasScene("Game") ? "Game" : "Demo";
    EXPECT_EQ(app.world().sceneName(), expected);
    EXPECT_EQ(app.world().screen.width, 1280) << "the screen follows the GPU's drawable";
    EXPECT_EQ(app.world().screen.height, 720);
    // Compares the first draw of a fresh World with the next draw here, so it holds only if
    // loading the start scene has drawn nothing from the world's generator.
    EXPECT_EQ(app.world().random.nextU32(), World(7).random.nextU32()) << "the world has the options' seed";

    app.world().log.line("hello");
    EXPECT_TRUE(h.log.contains("hello")) << "the world logs to the platform's sink";
}

TEST(App, AFrameDeliversResultsBeforeTheWorldRunsThenRenders) {
    Headless h;
    services::Services services;
    // -1 means the callback has not run, so a missing call cannot pass for frame 0.
    int64_t polledAtFrame = -1;
    services.poll = [&] { polledAtFrame = h.platform.gpu ? h.gpu.frames() : -1; };
    h.platform.services = &services;
    App app(h.platform);
    int64_t deliveredAtFrame = -1;
    // Requested before the first frame; the callback sees frameCount 0 because the world has not
    // yet counted that frame.
    h.http.get("https://example.test", [&](const HttpResult&) { deliveredAtFrame = app.world().time.frameCount; });

    app.frame(1.0f / 60.0f);
    EXPECT_EQ(deliveredAtFrame, 0) << "HTTP results come before the world's frame";
    EXPECT_EQ(polledAtFrame, 0) << "service results come before rendering";
    EXPECT_EQ(app.world().time.frameCount, 1);
    EXPECT_EQ(h.gpu.frames(), 1);

    h.gpu.resize(800, 600);
    app.frame(1.0f / 60.0f);
    EXPECT_EQ(app.world().screen.width, 800);
    EXPECT_EQ(app.world().screen.height, 600);
}

TEST(App, OptionsFixTheScreenSizeAndTheScene) {
    Headless h;
    AppOptions options;
    options.width = 2400;
    options.height = 1080;
    options.scene = "Demo";
    options.toolScenes = registerToolScenes;
    App app(h.platform, options);
    app.frame(1.0f / 60.0f);
    EXPECT_EQ(app.world().screen.width, 2400);
    EXPECT_EQ(app.world().screen.height, 1080);
    EXPECT_EQ(app.world().sceneName(), "Demo");
}

TEST(App, TheToolsScenesAreThereOnlyWhenTheFrontEndHandsThem) {
    // The start scene is "Game" in both runs: handing over the tool scenes adds to the choice
    // without changing the default.
    for (bool tools : {false, true}) {
        Headless h;
        AppOptions options;
        if (tools) options.toolScenes = registerToolScenes;
        App app(h.platform, options);
        EXPECT_EQ(app.world().sceneName(), "Game") << tools;
        EXPECT_EQ(app.world().hasScene("Demo"), tools);
        EXPECT_EQ(app.world().hasScene("Showcase"), tools);
    }
}

TEST(App, AnUnknownStartSceneIsReported) {
    Headless h;
    AppOptions options;
    options.scene = "Nowhere";
    App app(h.platform, options);
    EXPECT_EQ(app.startScene(), "Nowhere");
    EXPECT_EQ(app.world().sceneName(), "");
    EXPECT_TRUE(h.log.contains("No scene named Nowhere", true));
    app.frame(1.0f / 60.0f);  // an empty world still runs
}

TEST(App, TheMixerFeedsTheSinkEveryFrame) {
    Headless h;
    HeadlessAudioSink sink;
    h.platform.audio = &sink;
    AppOptions options;
    options.scene = "Demo";  // a scene that plays nothing by itself
    options.toolScenes = registerToolScenes;
    App app(h.platform, options);
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->samples.assign(AudioClip::kSampleRate / 10, 0.4f);  // 0.1 s
    auto& source = app.world().create("Speaker").AddComponent<AudioSource>();
    app.frame(1.0f / 60.0f);
    EXPECT_EQ(sink.soundFrames(), 0) << "silence while nothing plays";
    source.PlayOneShot(clip);
    for (int i = 0; i < 30; ++i) app.frame(1.0f / 60.0f);
    // One silent frame and the 30 of the loop make 31, each worth 44100 / 60 = 735 sample frames,
    // so 22785 in all. Silence is written to the sink too, or the total would fall short.
    EXPECT_NEAR(double(sink.framesWritten()), 31 * 44100.0 / 60.0, 1.0);
    EXPECT_GT(sink.soundFrames(), 0);
    EXPECT_GT(sink.peak(), 0.3f);
}
