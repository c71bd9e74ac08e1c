// Opens each page in Debian's headless Chromium (sound allowed without a gesture), waits, acts as a
// visitor would, and reports as JSON what the visitor sees: the page's title, the words on it (what
// is shown of its covers and notices), whether it is full screen and shows its gate, the canvas's
// pixels, the show's state, and whether the show ended, with which status.
//
//   [VREL_SCALE=R] [VREL_CLICK_TO_START=1] [VREL_TOUCH=1] [VREL_STEPS='STEP ...'] node page.mjs WAIT_MS URL...
//
// VREL_SCALE is the screen's device pixels a CSS pixel; VREL_CLICK_TO_START makes the browser one
// that lets a page play sound only after a click (as check.mjs does); VREL_TOUCH gives it a touch
// screen. VREL_STEPS, done on each page after the wait, in order: key:K (a key press, as Playwright
// names keys: f, Enter, Space, Escape, Control+f), click:SELECTOR, tap:SELECTOR, wait:MS, gate: (until
// "click to start" shows), shown: (until the show's first frame is shown, or the page has stopped or
// ended; each of these two up to a minute, however busy the machine), lose: and restore: (the
// canvas's WebGL context lost and given back, as a browser does), and watch:MS (for that long,
// every 50 ms, the loading cover's words and bar as "words|width", each change listed in the
// report's watched).
import { chromium } from 'playwright-core';
import { clickToStartScript } from './gate.mjs';

const [waitText, ...urls] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
         '--allow-file-access-from-files', '--disable-background-networking', '--no-first-run'],
});
const steps = (process.env.VREL_STEPS || '').split(/\s+/).filter((step) => step !== '');
const reports = [];
for (const url of urls) {
  const context = await browser.newContext({ viewport: { width: 800, height: 500 }, // wider than the show's 4:3
                                             deviceScaleFactor: Number(process.env.VREL_SCALE || 1),
                                             hasTouch: process.env.VREL_TOUCH === '1' });
  const page = await context.newPage();
  if (process.env.VREL_CLICK_TO_START === '1') await page.addInitScript(clickToStartScript);
  await page.goto(url);
  await page.waitForTimeout(Number(waitText));
  const watched = [];
  for (const step of steps) {
    const [verb, what] = [step.slice(0, step.indexOf(':')), step.slice(step.indexOf(':') + 1)];
    if (verb === 'key') await page.keyboard.press(what);
    if (verb === 'click') await page.click(what);
    if (verb === 'tap') await page.tap(what);
    if (verb === 'wait') await page.waitForTimeout(Number(what));
    if (verb === 'lose' || verb === 'restore') {
      await page.evaluate((verb) => { // the extension is kept: a lost context hands out none
        if (verb === 'lose') window.losing = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        if (verb === 'lose') window.losing.loseContext(); else window.losing.restoreContext();
      }, verb);
    }
    if (verb === 'gate') await page.waitForSelector('#start', { state: 'visible', timeout: 60000 });
    if (verb === 'shown') {
      await page.waitForFunction(() => window.vrel && (window.vrel.firstFrameAt >= 0 || window.vrel.ended || window.vrel.stopped),
                                 null, { timeout: 60000 });
    }
    for (const until = Date.now() + (verb === 'watch' ? Number(what) : 0); Date.now() < until; await page.waitForTimeout(50)) {
      const seen = await page.evaluate(() => document.getElementById('status').textContent + '|' +
                                             document.querySelector('#bar div').style.width);
      if (watched[watched.length - 1] !== seen) watched.push(seen);
    }
  }
  reports.push(await page.evaluate(() => ({
    title: document.title,
    words: document.body.innerText,
    ended: window.vrel ? window.vrel.ended : null,
    exitStatus: window.vrel ? window.vrel.exitStatus : null,
    fullScreen: document.fullscreenElement !== null,
    gateShown: !document.getElementById('gate').hidden,
    started: window.vrel ? window.vrel.startedAt >= 0 : false,
    state: window.vrel && window.vrel.startedAt >= 0 && !window.vrel.ended ? Module.state() : null,
    notices: window.vrel ? window.vrel.notices : [],
    heapBytes: window.Module && Module.HEAP8 ? Module.HEAP8.length : 0,
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  })));
  reports[reports.length - 1].watched = watched;
  await context.close();
}
console.log(JSON.stringify(reports));
await browser.close();
