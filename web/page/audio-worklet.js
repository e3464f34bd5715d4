// The audio thread's half of audio.js: plays the blocks the page sends, in order, and
// asks for the next ones while fewer than `ahead` frames are queued or on their way. When a
// block is late it plays silence meanwhile.
class VornexOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    this.ahead = options.processorOptions.ahead;
    this.queue = []; // [left, right] Float32Arrays
    this.offset = 0; // frames of queue[0] already played
    this.queued = 0; // frames queued, not yet played
    this.asked = 0; // frames asked for, not yet arrived
    this.port.onmessage = e => {
      this.queue.push(e.data);
      this.queued += this.block;
      this.asked -= this.block;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    let f = 0;
    while (f < frames && this.queue.length > 0) {
      const block = this.queue[0];
      const take = Math.min(frames - f, this.block - this.offset);
      for (let c = 0; c < out.length; c++) {
        out[c].set(block[Math.min(c, block.length - 1)].subarray(this.offset, this.offset + take), f);
      }
      f += take;
      this.offset += take;
      this.queued -= take;
      if (this.offset === this.block) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    while (this.queued + this.asked < this.ahead) {
      this.port.postMessage(0);
      this.asked += this.block;
    }
    return true;
  }
}

registerProcessor('vornex-output', VornexOutput);
