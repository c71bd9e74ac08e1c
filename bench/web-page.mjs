// The web pages' cost to a visitor: the bytes each downloads, and in headless Chromium the time to
// the page's first paint (its title and progress bar) and to the show's first frame, on a first
// visit (nothing cached) and on a second (the browser's cache). Medians of five visits each.
//
//   node bench/web-page.mjs ADDRESS FOLDER PAGE...   (the pages served from FOLDER at ADDRESS)
import { statSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const [address, folder, ...pages] = process.argv.slice(2);
const VISITS = 5;

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});

async function visit(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.vrel && window.vrel.firstFrameAt >= 0, null, { timeout: 60000 });
  const times = await page.evaluate(() => ({
    paint: (performance.getEntriesByName('first-paint')[0] || { startTime: NaN }).startTime,
    frame: window.vrel.firstFrameAt,
  }));
  await page.close();
  return times;
}

for (const name of pages) {
  const base = name.replace(/\.html$/, '');
  const sizes = ['.html', '.js', '.wasm', '.data', '.data.js'].map((suffix) => [suffix, statSync(`${folder}/${base}${suffix}`).size]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  console.log(`${name}: ${sizes.map(([suffix, size]) => `${suffix} ${(size / 1024).toFixed(0)} KiB`).join(', ')}; ` +
              `${(total / 1024).toFixed(0)} KiB in all`);
  const cold = [], warm = [];
  for (let i = 0; i < VISITS; ++i) {
    const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
    cold.push(await visit(context, `${address}/${name}`));
    warm.push(await visit(context, `${address}/${name}`));
    await context.close();
  }
  for (const [label, times] of [['first visit', cold], ['second visit', warm]]) {
    console.log(`  ${label}: first paint ${median(times.map((t) => t.paint)).toFixed(0)} ms, ` +
                `first frame ${median(times.map((t) => t.frame)).toFixed(0)} ms`);
  }
}
await browser.close();
