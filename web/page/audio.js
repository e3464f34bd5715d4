// Sound for the page. SDL 2 plays through a ScriptProcessorNode, which browsers have deprecated
// (Chromium warns on the console when a page makes one). The page therefore hands SDL an audio
// context of its own (Module.SDL2.audioContext), whose createScriptProcessor gives SDL a
// stand-in node: an AudioWorklet (audio-worklet.js) asks for blocks of sound, and SDL's
// callback fills each one on the page's thread, as it would fill the deprecated node's buffer.
//
// The real AudioContext is made at the first click or key, since browsers let a page play sound
// only after one; until then SDL's callback is not called. It runs at vornex's own 44100 Hz,
// so SDL converts nothing. Where a browser has no AudioWorklet (as for pages served over plain
// http from another machine), SDL makes its own context and node.
'use strict';

window.vornexAudio = (function () {
  const RATE = 44100;
  const AHEAD_BLOCKS = 4; // about 93 ms of SDL's 1024-frame blocks

  // What the test hook reads: blocks SDL filled and the loudest sample in them.
  const figures = { blocks: 0, peak: 0, state: 'none' };
  let node = null; // SDL's stand-in for its ScriptProcessorNode
  let context = null;
  let output = null; // the AudioWorkletNode
  let gesture = false;
  let tell = () => {};

  function fill() {
    if (!node || !output) return; // closed meanwhile
    const block = [];
    for (let c = 0; c < node.channels; c++) block.push(new Float32Array(node.frames));
    if (node.connected && node.onaudioprocess) {
      node.onaudioprocess({
        outputBuffer: { numberOfChannels: block.length, getChannelData: c => block[c] },
      });
      figures.blocks++;
      for (const channel of block) {
        for (const v of channel) figures.peak = Math.max(figures.peak, Math.abs(v));
      }
    }
    output.port.postMessage(block, block.map(b => b.buffer));
  }

  async function start() {
    if (context || !gesture || !node || !node.connected || figures.state === 'failed') return;
    let made = null;
    try {
      made = new AudioContext({ sampleRate: RATE });
      context = made;
      figures.state = 'starting';
      await made.audioWorklet.addModule('audio-worklet.js');
      if (context !== made) return; // SDL closed its device meanwhile
      output = new AudioWorkletNode(made, 'vornex-output', {
        numberOfInputs: 0,
        outputChannelCount: [node.channels],
        processorOptions: { block: node.frames, ahead: AHEAD_BLOCKS * node.frames },
      });
      output.port.onmessage = fill;
      output.connect(made.destination);
      if (made.state !== 'running') await made.resume();
      figures.state = made.state;
    } catch (e) {
      if (made && context !== made) return;
      figures.state = 'failed';
      tell(`audio: the browser plays no sound (${e.message || e})`);
    }
  }

  function stop() {
    if (output) {
      output.port.onmessage = null;
      output.disconnect();
    }
    if (context) context.close();
    output = null;
    context = null;
    figures.state = 'closed';
  }

  const standIn = {
    sampleRate: RATE,
    destination: {},
    createScriptProcessor(frames, inputs, channels) {
      node = {
        frames,
        channels,
        onaudioprocess: null,
        connected: false,
        connect() {
          this.connected = true;
          start();
        },
        disconnect() {
          this.connected = false;
          stop();
        },
      };
      return node;
    },
    close() {
      stop();
      node = null;
    },
  };

  function onGesture() {
    gesture = true;
    start();
  }

  return {
    // Gives SDL the stand-in through `module` (emscripten's Module); `say` shows a problem.
    install(module, say) {
      tell = say;
      if (typeof AudioWorkletNode === 'undefined' || !window.isSecureContext) return;
      module.SDL2 = { audioContext: standIn };
      window.addEventListener('pointerdown', onGesture, true);
      window.addEventListener('keydown', onGesture, true);
    },
    figures: () => ({ ...figures }),
  };
})();
