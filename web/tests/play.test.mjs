// The web build in Debian's Chromium, compared with the native build of the same source: the
// demo's title, a click on it, a folder chosen through "Open your CD folder", the headless mode
// and the page's storage. No test may leave a console error or warning behind.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import * as native from './native.mjs';

const { serve, launchBrowser, openPage } = await import(process.env.VORNEX_WEB_HARNESS);

// The middle of the title's first plate ("start"), in game pixels (tools/demodisc/layout.h).
const START_PLATE = { x: 196, y: 81 };
// A moment after the title's fade-in, when its picture is still: the README's picture of the
// title (docs/title.png) is the headless screenshot at 2500 ms.
const TITLE_STILL_MS = 2500;

let site = null;
let chromium = null;
const scratch = [];

before(async () => {
  site = await serve(process.env.VORNEX_WEB_SITE);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  await site?.close();
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});

function open(query = '') {
  return openPage(chromium.browser, site.url + query);
}

// Clicks the middle of game pixel (x, y) on the 4:3 canvas.
async function clickGame(page, { x, y }) {
  const size = await page.page.$eval('canvas', c => ({ w: c.width, h: c.height }));
  await page.click(Math.floor(((x + 0.5) * size.w) / 320), Math.floor(((y + 0.5) * size.h) / 200));
}

// Null when every pixel of the canvas is the colour of the frame's pixel that nearest-pixel
// scaling maps it to, give or take one pixel for rounding; else how many are not.
function canvasShows(canvas, frame) {
  if (canvas.width * 3 !== canvas.height * 4) return `the canvas is ${canvas.width}x${canvas.height}`;
  let wrong = 0;
  let first = null;
  for (let y = 0; y < canvas.height; y++) {
    for (let x = 0; x < canvas.width; x++) {
      const fx = Math.floor(((x + 0.5) * frame.width) / canvas.width);
      const fy = Math.floor(((y + 0.5) * frame.height) / canvas.height);
      const c = canvas.at(x, y);
      let found = false;
      for (let dy = -1; dy <= 1 && !found; dy++) {
        for (let dx = -1; dx <= 1 && !found; dx++) {
          const gx = Math.min(frame.width - 1, Math.max(0, fx + dx));
          const gy = Math.min(frame.height - 1, Math.max(0, fy + dy));
          const f = frame.at(gx, gy);
          found = f[0] === c[0] && f[1] === c[1] && f[2] === c[2];
        }
      }
      if (!found) {
        wrong++;
        first ??= `(${x}, ${y}) is ${c} near frame (${fx}, ${fy}) ${frame.at(fx, fy)}`;
      }
    }
  }
  return wrong === 0 ? null : `${wrong} canvas pixels show no pixel of the frame; ${first}`;
}

test('the title shot: the frame equals the native headless screenshot at the same time, and the canvas shows it', async t => {
  const page = await open();
  const { pageMs } = await page.firstFrame();
  await page.waitFor(`vornexTest.clockMs() >= ${TITLE_STILL_MS}`);
  const frame = await page.frame();
  const drawnMs = await page.page.evaluate(() => vornexTest.lastFrameMs());
  const site = fs.readdirSync(process.env.VORNEX_WEB_SITE)
    .reduce((sum, f) => sum + fs.statSync(path.join(process.env.VORNEX_WEB_SITE, f)).size, 0);
  t.diagnostic(`the title's first frame (black, as its fade-in begins) ${pageMs.toFixed(0)} ms ` +
    `after navigation, its picture complete ${drawnMs.toFixed(0)} ms after; the site ` +
    `${(site / 1e6).toFixed(2)} MB`);
  const canvas = await page.pixels();
  const runMs = Math.floor(frame.clockMs);
  const desktop = await native.headless(['--data', native.demoDisc, '--run-ms', String(runMs),
    '--nosound']);
  assert.equal(native.imageDifference(frame, native.readPng(desktop.png)), null,
    `the frame at ${frame.clockMs} ms against the headless screenshot at --run-ms ${runMs}`);
  assert.equal(canvasShows(canvas, frame), null);
  assert.deepEqual(page.errors(), []);
});

test('a click on the first plate leads to the shore, traced as in the native window; sound starts with it', async () => {
  const page = await open('?trace');
  await page.firstFrame();
  await page.waitFor(`vornexTest.clockMs() >= ${TITLE_STILL_MS}`);
  assert.equal((await page.page.evaluate(() => vornexTest.audio())).blocks, 0,
    'no sound before the first click');
  await clickGame(page, START_PLATE);
  await page.waitForLine(/^shot: shore /);

  const desktop = await native.windowRun(['--trace'], async window => {
    await window.sleep(TITLE_STILL_MS);
    await window.click(START_PLATE.x, START_PLATE.y);
    await window.waitForLine(/^shot: shore /);
  });
  assert.deepEqual(page.lines(), native.moved(desktop, native.demoDisc, '/data'));

  // SDL's audio callback fills the page's audio output from the click on: the title's music.
  await page.waitFor('vornexTest.audio().blocks >= 20');
  const audio = await page.page.evaluate(() => vornexTest.audio());
  assert.equal(audio.state, 'running');
  assert.ok(audio.peak > 0.01, `the loudest sample is ${audio.peak}`);
  assert.deepEqual(page.errors(), []);
});

test('a game folder chosen with "Open your CD folder" plays from its start shot; a folder without a game is refused', async () => {
  const games = await native.fixtureGames();
  scratch.push(games);
  const page = await open('?trace');
  await page.firstFrame();

  let seen = page.lines().length;
  await page.pickFolder('#open', path.join(games, 'pictures'));
  await page.waitForLine(/^shot: startshot /, { after: seen });
  const picked = await page.page.evaluate(() => vornexTest.dataDir());
  assert.match(picked, /^\/cd\d+\/pictures$/);
  await page.waitFor(`vornexTest.clockMs() >= 500`);
  const frame = await page.frame();
  const runMs = Math.floor(frame.clockMs);
  const desktop = await native.headless(['--data', path.join(games, 'pictures'), '--trace',
    '--run-ms', String(runMs), '--nosound']);
  assert.equal(native.imageDifference(frame, native.readPng(desktop.png)), null);
  assert.deepEqual(page.lines().slice(seen),
    native.moved(desktop.lines, path.join(games, 'pictures'), picked)
      .filter(line => !line.startsWith('screenshot: ')));
  assert.equal(await page.page.$eval('#status', e => e.textContent), 'Playing “pictures”.');

  seen = page.lines().length;
  await page.pickFolder('#open', path.join(games, 'voc'));
  const refusal = await page.waitForLine(/^drop: /, { after: seen });
  assert.match(refusal, /^drop: \/cd\d+\/voc holds no game \(no STARTSHOT or KESP\/FILES.MAP\)$/);
  // The status line names the folder, not the page's copy of it.
  await page.waitFor(`document.getElementById('status').textContent ===
    'drop: voc holds no game (no STARTSHOT or KESP/FILES.MAP)'`);
  assert.equal(await page.page.evaluate(() => vornexTest.dataDir()), picked);
  assert.deepEqual(page.errors(), []);
});

test('headless in the page: the screenshot and the messages equal the native ones byte for byte', async () => {
  const args = ['--trace', '--run-ms', '2500', '--seed', '1', '--nosound'];
  const page = await open('?screenshot=title.png&trace&run-ms=2500&seed=1&nosound');
  await page.waitFor('vornexTest.ended() !== null');
  assert.equal(await page.page.evaluate(() => vornexTest.ended()), 0);
  const png = Buffer.from(await page.page.evaluate(() => vornexTest.readFile('/title.png')), 'base64');
  const desktop = await native.headless(args);
  assert.ok(png.equals(desktop.png), 'the PNG files differ');
  assert.deepEqual(page.lines(), native.moved(desktop.lines, native.demoDisc, '/data'));
  assert.deepEqual(page.errors(), []);
});

test('files written to the per-user directory outlive the page', async () => {
  const page = await open('?nosound');
  await page.firstFrame();
  await page.page.evaluate(() => {
    Module.FS.mkdirTree('/libsdl/vornex');
    Module.FS.writeFile('/libsdl/vornex/kept.txt', 'kept\n');
    Module.vornexSaveUserFiles();
  });
  await page.waitFor('Module.vornexUserFilesSaved >= 1');
  await page.page.reload({ waitUntil: 'load' });
  await page.waitFor('window.vornexTest && vornexTest.ready()');
  const kept = await page.page.evaluate(() => vornexTest.readFile('/libsdl/vornex/kept.txt'));
  assert.equal(Buffer.from(kept ?? '', 'base64').toString(), 'kept\n');
  assert.deepEqual(page.errors(), []);
});
