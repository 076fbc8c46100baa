// The PC speaker's samples in the browser's audio thread: they come from the
// game's module (the window's synthesis, web_audio.cpp) block by block, and
// are played in order (a block of silence comes as its length alone). The
// worklet keeps a few blocks queued and asks the page for more whenever it
// runs low; if none came in time it plays silence. After QUIET (nothing more
// sounds for now) it plays silence without asking, until blocks come again.
const BLOCK = 1024; // samples a message (the page's tarven-page.js agrees)
const LOW = 2 * BLOCK; // fewer queued than this: ask for more
const QUIET = -1;

class TarvenSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0; // into blocks[0]
    this.queued = 0; // samples
    this.asked = 0; // blocks asked for and not yet come
    this.quiet = false;
    this.toldDrained = false;
    this.port.onmessage = (event) => {
      if (event.data === QUIET) {
        this.quiet = true;
        this.asked = 0;
        return;
      }
      this.quiet = false;
      this.toldDrained = false;
      const block = typeof event.data === 'number' ? new Float32Array(event.data) : event.data;
      this.blocks.push(block);
      this.queued += block.length;
      this.asked = Math.max(0, this.asked - 1);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const n = Math.min(out.length - i, block.length - this.offset);
      out.set(block.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.queued -= n;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
    if (this.quiet) {
      // Played out: the page may take the worklet off the graph until the
      // game sounds again.
      if (this.blocks.length === 0 && !this.toldDrained) {
        this.toldDrained = true;
        this.port.postMessage(QUIET);
      }
      return true;
    }
    const wanted = Math.ceil((LOW - this.queued) / BLOCK) - this.asked;
    if (wanted > 0) {
      this.asked += wanted;
      this.port.postMessage(wanted);
    }
    return true;
  }
}

registerProcessor('tarven-speaker', TarvenSpeaker);
