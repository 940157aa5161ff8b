#include "platform/web/WebAudioSink.hpp"

#include <emscripten.h>

#include <algorithm>

namespace {
// clang-format off
EM_JS(int, zest_audio_init, (), {
    if (!Module.zestAudio) {
        var Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return 44100;
        var ctx = new Ctx({latencyHint: "interactive"});
        Module.zestAudio = {ctx: ctx, next: 0};
        var unlock = function () { if (ctx.state !== "running") ctx.resume(); };
        ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"].forEach(function (t) {
            window.addEventListener(t, unlock, {capture: true, passive: true});
        });
    }
    return Module.zestAudio.ctx.sampleRate | 0;
});
// Seconds of sound already scheduled ahead of the device (0 while the context is locked).
EM_JS(double, zest_audio_ahead, (), {
    var a = Module.zestAudio;
    if (!a || a.ctx.state !== "running") return -1;
    return Math.max(0, a.next - a.ctx.currentTime);
});
EM_JS(void, zest_audio_push, (const float* data, int frames), {
    var a = Module.zestAudio;
    if (!a || a.ctx.state !== "running" || frames <= 0) return;
    var ctx = a.ctx, buf = ctx.createBuffer(2, frames, ctx.sampleRate);
    var l = buf.getChannelData(0), r = buf.getChannelData(1), base = data >> 2;
    for (var i = 0; i < frames; i++) { l[i] = HEAPF32[base + 2 * i]; r[i] = HEAPF32[base + 2 * i + 1]; }
    var src = ctx.createBufferSource();
    src.buffer = buf;
    src.connect(ctx.destination);
    var at = Math.max(a.next, ctx.currentTime + 0.01);
    src.start(at);
    a.next = at + frames / ctx.sampleRate;
});
// clang-format on
}  // namespace

namespace zest {

WebAudioSink::WebAudioSink() : rate_(zest_audio_init()) {}

int WebAudioSink::framesWanted(float frameSeconds) {
    double ahead = zest_audio_ahead();
    if (ahead < 0) return 0;  // locked until the first gesture: nothing is mixed for it
    double want = std::max(0.0, kLeadSeconds + double(frameSeconds) - ahead);
    return static_cast<int>(want * rate_);
}

void WebAudioSink::write(const float* interleavedStereo, int frames) { zest_audio_push(interleavedStereo, frames); }

}  // namespace zest
