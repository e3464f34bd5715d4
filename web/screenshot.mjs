// Takes the README's picture of the page (docs/web.png): the site served on 127.0.0.1 in
// Debian's Chromium (headless) at 1024 x 720, once the demo's title has faded in.
//   node web/screenshot.mjs SITE OUT.png
import { launchBrowser, openPage, serve } from './harness.mjs';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node web/screenshot.mjs SITE OUT.png');
  process.exit(2);
}
const server = await serve(site);
const chromium = await launchBrowser();
try {
  const page = await openPage(chromium.browser, server.url, { width: 1024, height: 720 });
  await page.firstFrame(30000);
  await page.waitFor('vornexTest.clockMs() >= 2500');
  await page.page.screenshot({ path: out });
  if (page.errors().length > 0) throw new Error(page.report());
} finally {
  await chromium.close();
  await server.close();
}
