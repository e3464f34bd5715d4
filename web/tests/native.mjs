// The native build of the same source, which the browser tests compare the page with: its
// player headless and in a window on a virtual X display (Xvfb, driven with xdotool), and the
// fixture games of its fixturegames tool. scripts/build-web builds it in build-web/tools;
// VORNEX_NATIVE names another build tree.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

const run = promisify(execFile);

export const buildDir =
  process.env.VORNEX_NATIVE || path.join(path.dirname(process.env.VORNEX_WEB_SITE || ''), 'tools');
export const vornex = path.join(buildDir, 'vornex');
// The demo disc the site preloads as /data.
export const demoDisc = path.join(buildDir, 'data');

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `vornex-web-${name}-`));
}

// Fixture games written by the authoring library (tools/fixturegames), in a new folder.
export async function fixtureGames() {
  const dir = tempDir('games');
  await run(path.join(buildDir, 'tools', 'fixturegames', 'fixturegames'), [dir]);
  return dir;
}

// Lines with every `from` replaced by `to`: where a disc lies differs between the two builds.
export function moved(lines, from, to) {
  return lines.map(line => line.split(from).join(to));
}

function lines(text) {
  return text.split('\n').filter(line => line !== '');
}

// The player headless: `args` after `--screenshot title.png`, run in a new folder. Returns the
// PNG's bytes and the lines on standard error.
export async function headless(args) {
  const cwd = tempDir('headless');
  try {
    const { stderr } = await run(vornex, ['--screenshot', 'title.png', ...args], {
      cwd,
      env: { ...process.env, SDL_AUDIODRIVER: 'dummy' },
    });
    return { png: fs.readFileSync(path.join(cwd, 'title.png')), lines: lines(stderr) };
  } finally {
    fs.rmSync(cwd, { recursive: true, force: true });
  }
}

// The image of a PNG file as the player writes it (8-bit RGB, no interlace, rows without a
// filter), read with Node's zlib: { width, height, rgba }.
export function readPng(png) {
  if (png.subarray(0, 8).toString('latin1') !== '\x89PNG\r\n\x1a\n') throw new Error('not a PNG');
  let offset = 8;
  let header = null;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.subarray(offset + 4, offset + 8).toString('latin1');
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') header = body;
    if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  if (header[8] !== 8 || header[9] !== 2 || header[12] !== 0) {
    throw new Error('only 8-bit RGB PNG files without interlace are read');
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    if (raw[row] !== 0) throw new Error(`row ${y} has filter ${raw[row]}`);
    for (let x = 0; x < width; x++) {
      raw.copy(rgba, (y * width + x) * 4, row + 1 + x * 3, row + 4 + x * 3);
      rgba[(y * width + x) * 4 + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// Null when the two images are equal, else where they first differ and how many pixels do.
export function imageDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return `${a.width}x${a.height} against ${b.width}x${b.height}`;
  }
  let first = null;
  let count = 0;
  for (let i = 0; i < a.width * a.height; i++) {
    const p = a.rgba.subarray(i * 4, i * 4 + 3);
    const q = b.rgba.subarray(i * 4, i * 4 + 3);
    if (!p.equals(q)) {
      count++;
      first ??= `(${i % a.width}, ${Math.floor(i / a.width)}): ${[...p]} against ${[...q]}`;
    }
  }
  return count === 0 ? null : `${count} pixels differ, the first at ${first}`;
}

function startXvfb() {
  // Xvfb picks a free display and prints its number once it accepts clients.
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1200x24', '-nolisten',
    'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.once('error', reject);
    server.once('exit', code => reject(new Error(`Xvfb ended with status ${code}`)));
    server.stdout.on('data', chunk => {
      out += chunk;
      if (out.includes('\n')) resolve({ server, display: `:${out.trim()}` });
    });
  });
}

// The player in a window on a virtual display: `args` given to it, `act` called with
// { sleep(ms), click(x, y) at game pixels, waitForLine(RegExp) }; then Ctrl+Esc quits.
// Returns the lines on standard error.
export async function windowRun(args, act) {
  const { server, display } = await startXvfb();
  const xenv = { ...process.env, DISPLAY: display };
  let player = null;
  try {
    player = spawn(vornex, args, {
      cwd: buildDir,
      env: { ...xenv, SDL_VIDEODRIVER: 'x11', SDL_AUDIODRIVER: 'dummy' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let err = '';
    player.stderr.on('data', chunk => (err += chunk));
    const exited = new Promise(resolve => player.once('exit', code => resolve(code)));
    const found = await run('xdotool', ['search', '--sync', '--name', '^Velmorrow$'],
      { env: xenv, timeout: 30000 });
    const window = found.stdout.split('\n')[0];
    const geometry = await run('xdotool', ['getwindowgeometry', '--shell', window], { env: xenv });
    const size = Object.fromEntries(geometry.stdout.split('\n').filter(Boolean)
      .map(l => l.split('=')).map(([k, v]) => [k, Number(v)]));
    await act({
      sleep: ms => new Promise(resolve => setTimeout(resolve, ms)),
      // The middle of game pixel (x, y) in the 4:3 window.
      click: (x, y) => run('xdotool', ['mousemove', '--window', window,
        String(Math.floor(((x + 0.5) * size.WIDTH) / 320)),
        String(Math.floor(((y + 0.5) * size.HEIGHT) / 200)), 'click', '1'], { env: xenv }),
      async waitForLine(wanted, timeoutMs = 10000) {
        const deadline = Date.now() + timeoutMs;
        while (!lines(err).some(l => wanted.test(l))) {
          if (Date.now() > deadline) throw new Error(`no line ${wanted} from the window:\n${err}`);
          await new Promise(resolve => setTimeout(resolve, 20));
        }
      },
    });
    await run('xdotool', ['key', '--window', window, 'ctrl+Escape'], { env: xenv });
    const status = await exited;
    if (status !== 0) throw new Error(`the window ended with status ${status}:\n${err}`);
    player = null;
    return lines(err);
  } finally {
    if (player) player.kill();
    server.kill();
  }
}
