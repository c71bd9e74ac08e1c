// Drives a show's page in Debian's headless Chromium (sound allowed without a gesture) and reports
// as JSON: a canvas screenshot at each asked row (?row=R&paused=1), then, played in real time from
// the start, how far the music's position and the page's clock drift apart and the row it ends at.
//
//   node check.mjs URL OUT_FOLDER SECONDS ROW...
import { chromium } from 'playwright-core';

const [url, outFolder, secondsText, ...rows] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run', '--disable-quic'],
});
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
const messages = [];
page.on('console', (message) => messages.push(message.text()));
page.on('pageerror', (error) => messages.push('page error: ' + error.message));

const state = () => page.evaluate(() => (window.vrel.startedAt >= 0 && !window.vrel.ended ? Module.state() : null));
const report = { shots: [], samples: 0, drift: null, lastRow: null, ended: false, messages };

for (const row of rows) {
  await page.goto(`${url}?row=${row}&paused=1`);
  await page.waitForFunction(() => window.vrel && window.vrel.startedAt >= 0, null, { timeout: 30000 });
  await page.waitForTimeout(700); // a few frames at the row
  const path = `${outFolder}/web-row-${row}.png`;
  await page.locator('#canvas').screenshot({ path });
  report.shots.push({ row: Number(row), path, state: await state() });
}

// In real time: the page's clock against the music's position, sampled while the show plays.
await page.goto(url);
await page.waitForFunction(() => window.vrel && window.vrel.startedAt >= 0, null, { timeout: 30000 });
let low = Infinity, high = -Infinity;
const until = Date.now() + Number(secondsText) * 1000;
while (Date.now() < until) {
  const sample = await page.evaluate(() => ({ now: performance.now(), state: window.vrel.ended ? null : Module.state(),
                                             ended: window.vrel.ended }));
  if (sample.ended) {
    report.ended = true;
    report.lastRow = Number((await page.evaluate(() => window.vrel.lastState)).split(' ')[0]);
    break;
  }
  const [row, musicSeconds, playing] = sample.state.split(' ').map(Number);
  report.lastRow = row;
  if (playing === 1 && musicSeconds > 0.5) { // once the music is under way
    const offset = sample.now / 1000 - musicSeconds;
    low = Math.min(low, offset);
    high = Math.max(high, offset);
    report.samples++;
  }
  await page.waitForTimeout(200);
}
report.drift = report.samples > 0 ? high - low : null;
console.log(JSON.stringify(report));
await browser.close();
