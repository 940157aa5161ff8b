// Audio costs: the mix of a busy moment (16 voices) and the start-up synthesis of every sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "assets/SoundLibrary.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"

namespace {

// 16 voices (four channels, each with a looping main clip and three one-shots) mixed 1024 frames
// at a time: update renders them, mix hands them to the sink.
void BM_Mix16Voices1024Frames(benchmark::State& state) {
    zest::World world;
    auto clips = zest::synthesizeSoundClips();
    std::vector<zest::AudioSource*> channels;
    for (int c = 0; c < 4; ++c) {
        auto& s = world.create("Channel").AddComponent<zest::AudioSource>();
        s.clip = clips[size_t(c)];
        s.loop = true;
        s.pitch = 0.9f + 0.07f * float(c);
        s.Play();
        channels.push_back(&s);
    }
    auto longClip = std::make_shared<zest::AudioClip>();
    longClip->name = "long";
    longClip->samples.assign(44100 * 600, 0.01f);  // outlasts the iterations
    for (auto* s : channels)
        for (int k = 0; k < 3; ++k) s->PlayOneShot(longClip, 0.5f);
    std::vector<float> out(2 * 1024);
    const float seconds = 1024.0f / zest::AudioClip::kSampleRate;
    for (auto _ : state) {
        world.audio().update(seconds);
        benchmark::DoNotOptimize(world.audio().mix(out.data(), 1024, zest::AudioClip::kSampleRate));
    }
    state.counters["voices"] = double(world.audio().activeVoices() + 4);
}
BENCHMARK(BM_Mix16Voices1024Frames)->Iterations(10000);  // 232 s of sound: the one-shots last

void BM_SynthesizeSoundClips(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(zest::synthesizeSoundClips());
}
BENCHMARK(BM_SynthesizeSoundClips)->Unit(benchmark::kMillisecond);

void BM_SynthesizeMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(zest::synthesizeMusic());
}
BENCHMARK(BM_SynthesizeMusic)->Unit(benchmark::kMillisecond);

}  // namespace
