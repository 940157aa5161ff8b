/*
 * Feeds an SDL device by queueing stereo float frames: framesWanted reports the shortfall, write
 * fills it. Without a device, nothing is wanted or queued.
 */
#include "platform/sdl/SdlAudioSink.hpp"

#include <SDL.h>

#include <algorithm>

namespace zest {

SdlAudioSink::SdlAudioSink() {
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) return;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioSink::~SdlAudioSink() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudioSink::pause(bool paused) {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    // Otherwise stale sound would play on resuming.
    if (paused) SDL_ClearQueuedAudio(device_);
}

int SdlAudioSink::framesWanted(float frameSeconds) {
    if (!device_) return 0;
    int queued = int(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
    // At 48000 Hz and a lead of 0.06 this is 2880 frames; a slow 0.05 s frame raises it to 4800.
    int target = int(float(rate_) * std::max(lead, frameSeconds * 2.0f));
    return std::max(0, target - queued);
}

void SdlAudioSink::write(const float* samples, int frames) {
    if (device_ && frames > 0) SDL_QueueAudio(device_, samples, Uint32(frames) * 2 * sizeof(float));
}

}  // namespace zest
