#include "platform/web/WebAudioSink.hpp"

#include <emscripten.h>

#include <algorithm>

namespace {
// Where the browser has AudioWorklet, the mixed blocks go to a worklet through its MessagePort: each
// block is copied into one of a few reused arrays, transferred (not copied) to the worklet, played
// from its queue and transferred back when done, so a frame allocates nothing and makes no audio
// nodes. Otherwise each block becomes a buffer source scheduled right after the previous one. The
// frames mixed are gathered into blocks of a few frames' worth (kBlockSeconds) before they go.
// clang-format off
EM_JS(int, zest_audio_init, (), {
    if (!Module.zestAudio) {
        // The page makes the context while the game's code compiles (web/index.html): making one
        // takes a while.
        var Ctx = window.AudioContext || window.webkitAudioContext;
        var ctx = Module.zestAudioContext || (Ctx ? new Ctx({latencyHint: "interactive"}) : null);
        Module.zestAudioContext = null;
        if (!ctx) return 44100;
        var a = {ctx: ctx, next: 0, port: null, queued: 0, played: 0, free: [], made: 0, blocks: 0, outbox: []};
        // Blocks leave for the worklet in a task of their own after the frame: a message to the
        // audio thread costs the page far more than copying the block, and the frame need not wait.
        a.send = function () {
            for (var i = 0; i < a.outbox.length; i++) a.port.postMessage(a.outbox[i], [a.outbox[i].data.buffer]);
            a.outbox.length = 0;
        };
        Module.zestAudio = a;
        var unlock = function () { if (ctx.state !== "running") ctx.resume(); };
        ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"].forEach(function (t) {
            window.addEventListener(t, unlock, {capture: true, passive: true});
        });
        if (ctx.audioWorklet && window.AudioWorkletNode) {
            // The worklet is a file of the page (web/audio-worklet.js), so a strict script policy allows it.
            ctx.audioWorklet.addModule("audio-worklet.js").then(function () {
                var node = new AudioWorkletNode(ctx, "zest-sink", {numberOfInputs: 0, outputChannelCount: [2]});
                node.connect(ctx.destination);
                node.port.onmessage = function (e) { a.played += e.data.frames; a.free.push(e.data); };
                a.port = node.port;
            }).catch(function () { a.port = null; a.worklet = false; });
            a.worklet = true;
        }
    }
    return Module.zestAudio.ctx.sampleRate | 0;
});
// Seconds of sound already waiting for the device (-1 while the context is locked or the worklet loads).
EM_JS(double, zest_audio_ahead, (), {
    var a = Module.zestAudio;
    if (!a || a.ctx.state !== "running") return -1;
    if (a.worklet) return a.port ? (a.queued - a.played) / a.ctx.sampleRate : -1;
    return Math.max(0, a.next - a.ctx.currentTime);
});
EM_JS(void, zest_audio_push, (const float* data, int frames), {
    var a = Module.zestAudio;
    if (!a || a.ctx.state !== "running" || frames <= 0) return;
    var ctx = a.ctx, base = data >> 2;
    if (a.worklet) {
        if (!a.port) return;
        var b = null;
        for (var k = 0; k < a.free.length; k++)
            if (a.free[k].data.length >= 2 * frames) { b = a.free[k]; a.free.splice(k, 1); break; }
        if (!b) { b = {data: new Float32Array(Math.max(2 * frames, 8192)), frames: 0}; a.made++; }
        b.data.set(HEAPF32.subarray(base, base + 2 * frames));
        b.frames = frames;
        a.queued += frames;
        a.blocks++;
        if (a.outbox.push(b) === 1) setTimeout(a.send, 0);
        return;
    }
    var buf = ctx.createBuffer(2, frames, ctx.sampleRate);
    var l = buf.getChannelData(0), r = buf.getChannelData(1);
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

WebAudioSink::WebAudioSink() : rate_(zest_audio_init()) {
    // Room for a block and a long frame's sound: gathering never allocates.
    block_.reserve(size_t(2 * rate_ * (kBlockSeconds + kLeadSeconds + 0.25f)));
}

int WebAudioSink::framesWanted(float frameSeconds) {
    double ahead = zest_audio_ahead();
    if (ahead < 0) return 0;  // locked until the first gesture: nothing is mixed for it
    ahead += double(block_.size() / 2) / rate_;  // mixed, not sent yet
    double want = std::max(0.0, kLeadSeconds + double(frameSeconds) - ahead);
    return std::min(static_cast<int>(want * rate_), int((block_.capacity() - block_.size()) / 2));
}

void WebAudioSink::write(const float* interleavedStereo, int frames) {
    block_.insert(block_.end(), interleavedStereo, interleavedStereo + 2 * size_t(frames));
    if (block_.size() / 2 < size_t(kBlockSeconds * float(rate_))) return;
    zest_audio_push(block_.data(), int(block_.size() / 2));
    block_.clear();
}

}  // namespace zest
