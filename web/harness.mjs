// Drives a web build in Debian's Chromium (headless, through puppeteer-core) for
// scripts/test-web: serves a site folder on 127.0.0.1, opens its page, collects what the page
// writes to the console, and reads, clicks and feeds the page through its test hook
// window.vornexTest, which the page offers (web/page/page.js has the whole list):
//   ready()          true once the first frame is on the canvas
//   firstFrameMs()   performance.now() when the first frame was drawn (ms since navigation)
//   pixels()         the canvas: { width, height, rgba } with rgba the RGBA rows in base64
//   frame()          the game's frame on the canvas at 320 x 400, in the same form, with the
//                    play clock at that moment (clockMs)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import puppeteer from 'puppeteer-core';

export const chromiumPath = process.env.VORNEX_CHROMIUM || '/usr/bin/chromium';

// Chromium as root on a machine without network: no sandbox, no GPU, and nothing that would
// reach out (QUIC, background networking, component updates, sync).
const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the files under `root` (GET and HEAD only, "/" as index.html) on 127.0.0.1 at a free
// port. `served` lists every request with its status.
export async function serve(root) {
  root = path.resolve(root);
  const served = [];
  const server = http.createServer((req, res) => {
    const answer = (status, headers = {}) => {
      served.push({ method: req.method, url: req.url, status });
      res.writeHead(status, headers);
    };
    let name = null;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      name = null;
    }
    if (name !== null && name.endsWith('/')) name += 'index.html';
    const file = name === null ? null : path.join(root, path.normalize(name));
    if ((req.method !== 'GET' && req.method !== 'HEAD') || file === null ||
        !file.startsWith(root + path.sep)) {
      answer(404);
      res.end();
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        answer(404);
        res.end();
        return;
      }
      answer(200, {
        'Content-Type': contentTypes[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-store',
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    served,
    close: () => new Promise(resolve => {
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}

// Debian's Chromium, headless, with a new empty profile that close() removes.
export async function launchBrowser() {
  if (!fs.existsSync(chromiumPath)) {
    throw new Error(`no Chromium at ${chromiumPath} (scripts/install-deps web installs it)`);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vornex-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath,
      headless: true,
      pipe: true,
      userDataDir: profile,
      args: chromiumFlags,
    });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    browser,
    version: await browser.version(),
    close: async () => {
      try {
        await browser.close();
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}

// Opens `url` in a new tab of `browser` and waits for its load event. The tab keeps every
// console message and every page error, failed request and HTTP error status.
export async function openPage(browser, url, { width = 800, height = 600 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const web = new WebPage(page);
  const started = performance.now();
  await page.goto(url, { waitUntil: 'load' });
  web.navigationStarted = started;
  return web;
}

// { width, height, rgba: Buffer, at(x, y) -> [r, g, b, a] } from the page's base64 form.
function image(shot) {
  const rgba = Buffer.from(shot.rgba, 'base64');
  if (rgba.length !== shot.width * shot.height * 4) {
    throw new Error(`${rgba.length} bytes of pixels for ${shot.width}x${shot.height}`);
  }
  return {
    width: shot.width,
    height: shot.height,
    rgba,
    at(x, y) {
      const i = (y * shot.width + x) * 4;
      return [rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]];
    },
  };
}

export class WebPage {
  constructor(page) {
    this.page = page;
    this.messages = []; // { type, text } in arrival order
    this.problems = []; // page errors, failed requests, HTTP errors
    this.navigationStarted = null;
    page.on('console', m => this.messages.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', e => this.problems.push(`page error: ${e.message ?? e}`));
    page.on('requestfailed', r =>
      this.problems.push(`request failed: ${r.url()} (${r.failure()?.errorText ?? 'unknown'})`));
    page.on('response', r => {
      if (r.status() >= 400) this.problems.push(`HTTP ${r.status()}: ${r.url()}`);
    });
  }

  // The text of every console message that is not a warning or an error.
  lines() {
    return this.messages.filter(m => m.type !== 'error' && m.type !== 'warn').map(m => m.text);
  }

  // Console errors and warnings, page errors, failed requests and HTTP errors, as text.
  errors() {
    return this.messages.filter(m => m.type === 'error' || m.type === 'warn')
      .map(m => `console ${m.type}: ${m.text}`)
      .concat(this.problems);
  }

  // Waits until the page expression `expression` is truthy; fails with a message naming it.
  async waitFor(expression, timeoutMs = 10000) {
    try {
      await this.page.waitForFunction(expression, { timeout: timeoutMs, polling: 20 });
    } catch (e) {
      throw new Error(`waited ${timeoutMs} ms for ${expression}: ${e.message}\n` +
        this.report());
    }
  }

  // Waits for a console line equal to `wanted` (a string) or matching it (a RegExp) and
  // returns it; lines seen before `after` (an index into lines()) do not count.
  async waitForLine(wanted, { timeoutMs = 10000, after = 0 } = {}) {
    const matches = line => (typeof wanted === 'string' ? line === wanted : wanted.test(line));
    const deadline = performance.now() + timeoutMs;
    for (;;) {
      const found = this.lines().slice(after).find(matches);
      if (found !== undefined) return found;
      if (performance.now() > deadline) {
        throw new Error(`no console line ${wanted} within ${timeoutMs} ms\n` + this.report());
      }
      await new Promise(resolve => setTimeout(resolve, 20));
    }
  }

  // Waits for the first frame. Returns { pageMs, harnessMs }: the page's own time from
  // navigation to the first frame, and the time from the harness's navigation request to
  // seeing it.
  async firstFrame(timeoutMs = 10000) {
    await this.waitFor('window.vornexTest && window.vornexTest.ready()', timeoutMs);
    const seen = performance.now();
    const pageMs = await this.page.evaluate(() => window.vornexTest.firstFrameMs());
    return { pageMs, harnessMs: seen - this.navigationStarted };
  }

  // The canvas through the page hook: { width, height, rgba: Buffer, at(x, y) -> [r, g, b, a] }.
  async pixels() {
    return image(await this.page.evaluate(() => window.vornexTest.pixels()));
  }

  // The game's frame through the page hook, as pixels() gives the canvas, with clockMs: the
  // play clock when it was read.
  async frame() {
    const shot = await this.page.evaluate(() => window.vornexTest.frame());
    if (!shot) throw new Error('frame(): no frame presented yet');
    return { ...image(shot), clockMs: shot.clockMs };
  }

  // Clicks the canvas `selector` at (x, y) in its own pixels, however CSS scales it.
  async click(x, y, selector = 'canvas') {
    const box = await this.page.$eval(selector, c => {
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, w: c.width, h: c.height };
    });
    await this.page.mouse.click(box.left + (x + 0.5) * box.width / box.w,
      box.top + (y + 0.5) * box.height / box.h);
  }

  // Feeds the folder `dir` to the directory picker `selector` (an <input type=file
  // webkitdirectory>), as if the user had picked it: the page gets a change event with every
  // file under it, each with its webkitRelativePath ("<folder name>/<path inside>").
  async pickFolder(selector, dir) {
    const input = await this.page.$(selector);
    if (!input) throw new Error(`no ${selector} on the page`);
    await input.uploadFile(path.resolve(dir));
  }

  // Everything the page said, for failure messages.
  report() {
    return ['console:', ...this.messages.map(m => `  ${m.type}: ${m.text}`),
      'problems:', ...this.problems.map(p => `  ${p}`)].join('\n');
  }
}
