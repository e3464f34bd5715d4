// The page around vornex's web build (vornex.js, vornex.wasm and the demo disc in
// vornex.data): the game's canvas at 4:3 as large as the page allows, the "Open your CD
// folder" picker, fullscreen, the status line, and window.vornexTest, the hook through which
// the browser tests read the game (web/harness.mjs).
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const picker = document.getElementById('open');
  const openButton = document.getElementById('open-button');
  const fullscreenButton = document.getElementById('fullscreen');
  const againButton = document.getElementById('again');

  // SDL draws into this context; the test hook reads it back.
  canvas.getContext('2d', { willReadFrequently: true });

  const lines = []; // everything vornex wrote, one line each
  let running = false; // main has started and not ended
  let ended = false; // main has returned, or vornex stopped on an error
  let endStatus = null; // main's status, or 'aborted'
  let busy = false; // a folder is being copied
  let heard = false; // the page had its first click or key: sound may play

  function say(text) {
    statusLine.textContent = text;
    statusLine.title = text;
  }

  // The largest 4:3 area of whole pixels in the stage. SDL takes the canvas's CSS size as the
  // window's size and draws at that size times the display's pixel ratio.
  function fit() {
    const box = stage.getBoundingClientRect();
    const width = Math.max(4, Math.floor(Math.min(box.width, (box.height * 4) / 3) / 4) * 4);
    screen.style.width = `${width}px`;
    screen.style.height = `${(width * 3) / 4}px`;
  }
  window.addEventListener('resize', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(e => say(`No fullscreen: ${e.message}`));
  }
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
    fit();
  });
  // F11 and Alt+Enter toggle fullscreen as on the desktop: the page's, around the game.
  window.addEventListener('keydown', e => {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (running) toggleFullscreen();
    }
  }, true);

  // The right button is the game's button B.
  canvas.addEventListener('contextmenu', e => e.preventDefault());

  // Browsers let a page play sound only after a click or a key; audio.js starts it then.
  function firstGesture() {
    if (heard) return;
    heard = true;
    if (running && statusLine.dataset.hint === 'sound') say('');
  }
  window.addEventListener('pointerdown', firstGesture, true);
  window.addEventListener('keydown', firstGesture, true);

  function onLine(text) {
    lines.push(text);
    console.log(text);
    // What the user should see: a folder that does not play, sound that cannot start, storage.
    if (/^(drop|audio|storage): /.test(text)) say(text);
  }

  // ---- vornex's module (emscripten reads window.Module when vornex.js loads)

  // vornex's options from the page's query: "?lang=french&trace" is "--lang french --trace".
  function options() {
    const args = [];
    for (const [key, value] of new URLSearchParams(location.search)) {
      args.push(`--${key}`);
      if (value !== '') args.push(value);
    }
    return args;
  }

  const args = options();
  const Module = {
    canvas,
    arguments: args,
    print: onLine,
    printErr: onLine,
    setStatus(text) {
      if (!running && text) say(text.replace(/\.\.\./g, '…'));
    },
    onRuntimeInitialized() {
      running = true;
    },
    // vornex's main has returned (app/host_web.cpp).
    onGameEnd(status) {
      running = false;
      ended = true;
      endStatus = status;
      openButton.disabled = true;
      againButton.hidden = false;
      say(status === 0 ? 'The game has ended.' : `vornex could not start: ${lines.at(-1) || ''}`);
    },
    onAbort(what) {
      running = false;
      ended = true;
      endStatus = 'aborted';
      console.error(`vornex stopped: ${what}`);
      say('vornex stopped because of an error (details in the browser console).');
    },
  };
  window.Module = Module;
  window.vornexAudio.install(Module, say);
  againButton.addEventListener('click', () => location.reload());

  function frames() {
    return running ? Module._vornex_web_frames() : 0;
  }

  function dataDir() {
    return Module.UTF8ToString(Module._vornex_web_data_dir());
  }

  // Once the first frame is on the canvas, the game is playing.
  function watchStart() {
    if (frames() === 0) {
      if (!ended) requestAnimationFrame(watchStart);
      return;
    }
    openButton.disabled = false;
    canvas.focus();
    if (!heard && !args.includes('--nosound')) {
      statusLine.dataset.hint = 'sound';
      say('Click the picture to play, with sound.');
    } else {
      say('');
    }
  }
  requestAnimationFrame(watchStart);

  // ---- "Open your CD folder": the chosen folder is copied into the in-memory file system
  // (/cdN/<folder name>/...) and played from its start shot, as a folder dropped on the
  // desktop's window is. Nothing leaves the computer.

  let picks = 0;

  function removeTree(FS, path) {
    if (FS.isDir(FS.stat(path).mode)) {
      for (const name of FS.readdir(path)) {
        if (name !== '.' && name !== '..') removeTree(FS, `${path}/${name}`);
      }
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  // Earlier copies, except the one in play.
  function forgetCopies(FS) {
    const playing = dataDir();
    for (const name of FS.readdir('/')) {
      if (!/^cd\d+$/.test(name)) continue;
      if (playing === `/${name}` || playing.startsWith(`/${name}/`)) continue;
      removeTree(FS, `/${name}`);
    }
  }

  function nextFrame() {
    return new Promise(resolve => requestAnimationFrame(() => resolve()));
  }

  async function openFolder(files) {
    const FS = Module.FS;
    const name = (files[0].webkitRelativePath || files[0].name).split('/')[0];
    forgetCopies(FS);
    const root = `/cd${++picks}`;
    const total = files.reduce((sum, f) => sum + f.size, 0);
    let copied = 0;
    try {
      for (const file of files) {
        const path = `${root}/${file.webkitRelativePath || `${name}/${file.name}`}`;
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
        copied += file.size;
        say(`Copying “${name}”: ${total ? Math.floor((100 * copied) / total) : 100} %`);
      }
    } catch (e) {
      if (FS.analyzePath(root).exists) removeTree(FS, root);
      say(`Cannot copy the folder “${name}”: ${e.message || e}`);
      return;
    }
    if (!running) return;
    const folder = `${root}/${name}`;
    const seen = lines.length;
    const text = Module.allocateUTF8(folder);
    const queued = Module._vornex_web_open_disc(text);
    Module._free(text);
    if (!queued) {
      say(`Cannot open “${name}” now.`);
      return;
    }
    // The game loop takes the folder at its next turn: it plays, or a "drop: " line says why
    // not (and the game in play goes on).
    for (;;) {
      await nextFrame();
      if (!running) return;
      if (dataDir() === folder) {
        say(`Playing “${name}”.`);
        return;
      }
      const refusal = lines.slice(seen).find(l => l.startsWith('drop: '));
      if (refusal) {
        // Said with the folder's own name rather than where the page keeps its copy.
        say(refusal.split(folder).join(name));
        removeTree(FS, root);
        return;
      }
    }
  }

  openButton.addEventListener('click', () => picker.click());
  picker.addEventListener('change', async () => {
    const files = Array.from(picker.files);
    picker.value = ''; // the same folder may be chosen again
    if (!running || busy) return;
    if (files.length === 0) {
      say('The chosen folder holds no files.');
      return;
    }
    busy = true;
    openButton.disabled = true;
    try {
      await openFolder(files);
    } finally {
      busy = false;
      openButton.disabled = !running;
      canvas.focus();
    }
  });

  // ---- The test hook (web/harness.mjs)

  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  window.vornexTest = {
    // True once the first frame is on the canvas.
    ready: () => frames() > 0,
    // performance.now() when the first frame was presented, and the last.
    firstFrameMs: () => (frames() > 0 ? Module._vornex_web_first_frame_ms() : null),
    lastFrameMs: () => (frames() > 0 ? Module._vornex_web_last_frame_ms() : null),
    running: () => running,
    // null while vornex runs; then main's exit status, or 'aborted'.
    ended: () => endStatus,
    frames,
    // The canvas as it is: { width, height, rgba } with rgba the RGBA rows in base64.
    pixels() {
      const context = canvas.getContext('2d', { willReadFrequently: true });
      const image = context.getImageData(0, 0, canvas.width, canvas.height);
      return { width: image.width, height: image.height, rgba: base64(image.data) };
    },
    // The game's frame on the canvas at its own 320 × 400 pixels, in the same form, and the
    // play clock now; read together, between two turns of the game loop.
    frame() {
      const pointer = Module._vornex_web_frame();
      if (!pointer) return null;
      const pixels = new Uint8Array(Module.HEAPU8.buffer, pointer, 320 * 400 * 4);
      const rgba = new Uint8Array(320 * 400 * 4);
      for (let i = 0; i < rgba.length; i += 4) {
        // 0x00RRGGBB, little-endian in memory
        rgba[i] = pixels[i + 2];
        rgba[i + 1] = pixels[i + 1];
        rgba[i + 2] = pixels[i];
        rgba[i + 3] = 255;
      }
      return { width: 320, height: 400, rgba: base64(rgba), clockMs: Module._vornex_web_clock() };
    },
    // The play clock in milliseconds (-1 before the game loop runs).
    clockMs: () => (running ? Module._vornex_web_clock() : -1),
    // The game folder in play.
    dataDir: () => (running ? dataDir() : null),
    // Everything vornex wrote.
    lines: () => lines.slice(),
    // The sound: { state, blocks, peak } (web/page/audio.js).
    audio: () => window.vornexAudio.figures(),
    // The game loop's timing since resetSteps(): for every frame shown after the loop waited
    // for a deadline (an animation's step), how long after the deadline it woke (lateMs) and
    // how long the browser's animation frame before had lasted (gapMs); and the longest turn
    // of the loop from waking to waiting again (turnMaxMs).
    steps() {
      const count = Module._vornex_web_steps();
      const data = new Float64Array(Module.HEAPU8.buffer, Module._vornex_web_step_data(), 2 * count);
      const steps = [];
      for (let i = 0; i < count; i++) steps.push({ lateMs: data[2 * i], gapMs: data[2 * i + 1] });
      return { steps, turnMaxMs: Module._vornex_web_turn_max_ms() };
    },
    resetSteps: () => Module._vornex_web_reset_steps(),
    // A file of the in-memory file system in base64, or null.
    readFile(path) {
      try {
        return base64(Module.FS.readFile(path));
      } catch (e) {
        return null;
      }
    },
  };
})();
