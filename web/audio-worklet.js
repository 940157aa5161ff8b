// The game's sound on the audio thread: blocks of interleaved stereo arrive through the port, play
// in order, and go back through the port (transferred) to be filled again. Silence when none waits.
class ZestSink extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.head = 0;  // frames of queue[0] already played
    this.port.onmessage = (e) => { this.queue.push(e.data); };
  }
  process(inputs, outputs) {
    const l = outputs[0][0], r = outputs[0][1] || outputs[0][0];
    let i = 0;
    while (i < l.length && this.queue.length) {
      const b = this.queue[0], d = b.data, n = Math.min(l.length - i, b.frames - this.head);
      for (let k = 0, s = 2 * this.head; k < n; k++, s += 2) { l[i + k] = d[s]; r[i + k] = d[s + 1]; }
      i += n;
      this.head += n;
      if (this.head >= b.frames) { this.queue.shift(); this.head = 0; this.port.postMessage(b, [d.buffer]); }
    }
    for (; i < l.length; i++) { l[i] = 0; r[i] = 0; }
    return true;
  }
}
registerProcessor("zest-sink", ZestSink);
