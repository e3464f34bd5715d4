// The web build's figures for bench/budgets.py, measured in Debian's Chromium (headless) with
// web/harness.mjs; prints them as JSON:
//   node bench/web_figures.mjs SITE ANIM_GAME [LOADS]
// SITE is the built site, ANIM_GAME a game folder whose start shot loops an animation at 12
// frames a second (benchgame DIR anim).
//   titleMs        the time from navigation until the title's picture is complete (its
//                  fade-in done), per load, each in a new browser (nothing cached)
//   firstFrameMs   the same until its first frame (black, as the fade-in begins)
//   frameMs        the display's frame interval (median of requestAnimationFrame's steps)
//   seconds        how long the animation was watched
//   presented      frames presented meanwhile
//   steps          of those, the frames presented after the loop waited for the animation's
//                  next step
//   lateMaxMs      the longest time from a step's deadline to the loop waking for it
//   lateKeptMs     the same for the steps before which the browser kept its frame rate (its
//                  animation frame before lasted at most 1.5 display frames)
//   browserGaps    the browser's animation frames that lasted longer than 1.5 display frames
//   turnMaxMs      the longest turn of the game loop, from waking to waiting again
//   errors         console errors and warnings, page errors, failed requests
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { serve, launchBrowser, openPage } = await import(path.join(here, '..', 'web',
  'harness.mjs'));

const [site, animGame, loadsText] = process.argv.slice(2);
const loads = Number(loadsText || 3);
const watchMs = 10000;

const server = await serve(site);
const figures = { titleMs: [], firstFrameMs: [], errors: [] };
try {
  for (let i = 0; i < loads; i++) {
    const chromium = await launchBrowser();
    try {
      const page = await openPage(chromium.browser, server.url);
      figures.firstFrameMs.push((await page.firstFrame(30000)).pageMs);
      // The title is still from the end of its fade-in on (well before 2.5 s of play): its
      // last frame is the complete picture.
      await page.waitFor('vornexTest.clockMs() >= 2500');
      figures.titleMs.push(await page.page.evaluate(() => vornexTest.lastFrameMs()));
      figures.errors.push(...page.errors());
    } finally {
      await chromium.close();
    }
  }

  const chromium = await launchBrowser();
  try {
    const page = await openPage(chromium.browser, `${server.url}?nosound`);
    await page.firstFrame(30000);
    await page.pickFolder('#open', animGame);
    await page.waitFor(`vornexTest.dataDir() !== '/data'`);
    await new Promise(resolve => setTimeout(resolve, 1000));
    const measured = await page.page.evaluate(watch => new Promise(resolve => {
      vornexTest.resetSteps();
      const framesBefore = vornexTest.frames();
      const times = [];
      const step = now => {
        times.push(now);
        if (now - times[0] < watch) {
          requestAnimationFrame(step);
          return;
        }
        const intervals = times.slice(1).map((t, k) => t - times[k]).sort((a, b) => a - b);
        const frameMs = intervals[Math.floor(intervals.length / 2)];
        const { steps, turnMaxMs } = vornexTest.steps();
        const kept = steps.filter(s => s.gapMs <= 1.5 * frameMs);
        resolve({
          frameMs,
          seconds: (now - times[0]) / 1000,
          presented: vornexTest.frames() - framesBefore,
          steps: steps.length,
          lateMaxMs: Math.max(0, ...steps.map(s => s.lateMs)),
          lateKeptMs: Math.max(0, ...kept.map(s => s.lateMs)),
          browserGaps: intervals.filter(t => t > 1.5 * frameMs).length,
          turnMaxMs,
        });
      };
      requestAnimationFrame(step);
    }), watchMs);
    Object.assign(figures, measured);
    figures.errors.push(...page.errors());
  } finally {
    await chromium.close();
  }
} finally {
  await server.close();
}
console.log(JSON.stringify(figures));
