// The web pages' cost to a visitor: the bytes each downloads, and in headless Chromium the time to
// the page's first paint (its title and progress bar) and to the show's first frame (its music
// decoded), the longest task that held the page's main thread until then, and the show's memory, on
// a first visit (nothing cached) and on a second (the browser's cache). Medians of five visits each. Then
// vantore's frame time from row 300: how long the browser's frame callbacks run (the show's update
// and draw, handing its batches to WebGL) and the time from one frame to the next, over 3 seconds.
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
  await page.addInitScript(() => { // the longest task that held the main thread, from the page's start
    window.longestTask = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((task) => {
      window.longestTask = Math.max(window.longestTask, task.duration);
    })).observe({ type: 'longtask', buffered: true });
  });
  await page.goto(url);
  await page.waitForFunction(() => window.vrel && window.vrel.firstFrameAt >= 0, null, { timeout: 60000 });
  const times = await page.evaluate(() => ({
    paint: (performance.getEntriesByName('first-paint')[0] || { startTime: NaN }).startTime,
    frame: window.vrel.firstFrameAt,
    longest: window.longestTask, // tasks of 50 ms and more are reported: 0 when none was
    heap: Module.HEAP8.length,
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
                `first frame ${median(times.map((t) => t.frame)).toFixed(0)} ms, longest main-thread task ` +
                `${median(times.map((t) => t.longest)).toFixed(0)} ms, memory ${(median(times.map((t) => t.heap)) / 1048576).toFixed(0)} MiB`);
  }
}
// Times every animation-frame callback the page runs: its own duration and when it started.
function timeFrames() {
  window.frameTimes = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    const start = performance.now();
    callback(time);
    window.frameTimes.push({ start, took: performance.now() - start });
  });
}

if (pages.includes('vantore.html')) {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  await page.addInitScript(timeFrames);
  await page.goto(`${address}/vantore.html?row=300`);
  await page.waitForFunction(() => window.vrel && window.vrel.firstFrameAt >= 0, null, { timeout: 60000 });
  await page.evaluate(() => { window.frameTimes = []; });
  await page.waitForTimeout(3000);
  const frames = await page.evaluate(() => window.frameTimes);
  await context.close();
  const took = frames.map((f) => f.took), gaps = frames.slice(1).map((f, i) => f.start - frames[i].start);
  const worst = (values) => Math.max(...values);
  console.log(`vantore.html from row 300: ${frames.length} frames in 3 s; frame callback median ${median(took).toFixed(2)} ms, ` +
              `worst ${worst(took).toFixed(2)} ms; frame to frame median ${median(gaps).toFixed(1)} ms, worst ${worst(gaps).toFixed(1)} ms`);
}
await browser.close();
