#include "app/App.hpp"

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"
#include "game/GameRecorder.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Services.hpp"
#include "app/Scenes.hpp"

namespace zest {

App::App(Platform& platform, AppOptions options)
    : platform_(platform),
      options_(std::move(options)),
      recorder_(std::make_unique<GameRecorder>()),
      world_(std::make_unique<World>(options_.seed)) {
    World& w = *world_;
    w.platform = &platform_;
    w.log.setSink(platform_.log);
    if (options_.width > 0 && options_.height > 0)
        w.screen.resize(options_.width, options_.height);
    else
        followScreenSize();
    if (options_.onWorldCreated) options_.onWorldCreated(w);

    recorder_->attach(w);
    registerScenes(w);
    startScene_ = options_.scene;
    if (startScene_.empty()) startScene_ = w.hasScene("Game") ? "Game" : "Demo";
    w.loadSceneNow(startScene_);
}

App::~App() = default;

void App::followScreenSize() {
    if (!platform_.gpu) return;
    int w = platform_.gpu->width(), h = platform_.gpu->height();
    if (w > 0 && h > 0 && (w != world_->screen.width || h != world_->screen.height)) world_->screen.resize(w, h);
}

void App::frame(float realDeltaSeconds) {
    platform_.http->poll();
    if (platform_.services && platform_.services->poll) platform_.services->poll();
    if (options_.width <= 0 || options_.height <= 0) followScreenSize();
    world_->frame(realDeltaSeconds);
    mixAudio(realDeltaSeconds);
    if (platform_.gpu) platform_.gpu->render(*world_);
}

// The mixer renders as the world's frame runs; the sink takes the frames of the real time that passed.
void App::mixAudio(float realDeltaSeconds) {
    AudioSink* sink = platform_.audio;
    if (!sink) return;
    int frames = sink->framesWanted(realDeltaSeconds);
    if (frames <= 0) return;
    size_t samples = size_t(frames) * 2;
    if (mixBuffer_.size() < samples) mixBuffer_.resize(samples);
    world_->audio().mix(mixBuffer_.data(), frames, sink->sampleRate());
    sink->write(mixBuffer_.data(), frames);
}

}  // namespace zest
