// Drives a show's page in Debian's headless Chromium (sound allowed without a gesture) and reports
// as JSON: a canvas screenshot at each asked row (?row=R&paused=1), then, played in real time from
// the start, how far the music position the show follows lies from the music really heard (read just
// before and just after the show's, so a busy machine does not move them apart), how late its frames
// are behind the music, and the row it ends at.
//
//   [VREL_MUSIC_LATE=SECONDS] [VREL_PLAY_QUERY=?row=R] [VREL_SPACE_AT=S,S...] [VREL_CLICK_TO_START=1] [VREL_SUSPEND_AT=S:D]
//   node check.mjs URL OUT_FOLDER SECONDS ROW...
//
// VREL_MUSIC_LATE makes the page a faulty one that starts every piece of its audio that much later
// than it asks for, as a broken audio path would: the check must see it. VREL_PLAY_QUERY is the
// query string of the real-time part (a start at a row, playing). VREL_SPACE_AT presses Space (pause,
// then resume, ...) at those seconds of it; the report's pausedRows are the rows drawn while paused,
// pausedDrift how far the music position held then lies from the music heard last.
// VREL_CLICK_TO_START makes the browser one that lets a page play sound only after a click (gate.mjs)
// and clicks the page's "click to start". VREL_SUSPEND_AT=S:D suspends the page's audio context S
// seconds into the real-time part for D seconds, as a phone does on a call.
import { chromium } from 'playwright-core';
import { clickToStartScript } from './gate.mjs';

const [url, outFolder, secondsText, ...rows] = process.argv.slice(2);
const ROWS_PER_SECOND = 8;
const clickToStart = process.env.VREL_CLICK_TO_START === '1';
const spaceAt = (process.env.VREL_SPACE_AT || '').split(',').filter((s) => s !== '').map(Number);
const [suspendAt, suspendFor] = (process.env.VREL_SUSPEND_AT || '-1:0').split(':').map(Number);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
});
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
const messages = [];
page.on('console', (message) => messages.push(message.text()));
page.on('pageerror', (error) => messages.push('page error: ' + error.message));

const state = () => page.evaluate(() => (window.vrel.startedAt >= 0 && !window.vrel.ended ? Module.state() : null));
const report = { shots: [], samples: 0, drift: null, lastRow: null, ended: false, pausedRows: [], messages };

for (const row of rows) {
  await page.goto(`${url}?row=${row}&paused=1`);
  await page.waitForFunction(() => window.vrel && window.vrel.startedAt >= 0, null, { timeout: 30000 });
  await page.waitForTimeout(700); // a few frames at the row
  const path = `${outFolder}/web-row-${row}.png`;
  await page.locator('#canvas').screenshot({ path });
  report.shots.push({ row: Number(row), path, state: await state() });
}

// What is heard: every audio buffer the page plays, from the moment it really starts on the audio
// context's clock and from the second of the music it starts at (a piece of the music tells where it
// starts in the music as musicSeconds). The music heard now is where the piece sounding at the
// context's time that reaches the ear has got to (or, between pieces, where the latest one ended).
await page.addInitScript((late) => {
  const play = AudioBufferSourceNode.prototype.start, halt = AudioBufferSourceNode.prototype.stop;
  let pieces = [];
  let context = null;
  AudioBufferSourceNode.prototype.start = function (when = 0, offset = 0, duration) {
    context = this.context;
    this.heard = { at: Math.max(when, context.currentTime), from: (this.musicSeconds ?? 0) + offset,
                   length: duration ?? this.buffer.duration - offset, end: Infinity };
    pieces = pieces.slice(-50).concat(this.heard);
    return play.call(this, when, offset, ...(duration === undefined ? [] : [duration]));
  };
  AudioBufferSourceNode.prototype.stop = function (when = 0) {
    if (this.heard) this.heard.end = Math.max(when, this.context.currentTime);
    return halt.call(this, when);
  };
  window.musicHeard = () => {
    if (context === null) return null;
    const now = context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
    const started = pieces.filter((p) => p.at <= now && p.at < p.end); // a piece stopped before its time is never heard
    if (started.length === 0) return null; // nothing is heard yet
    const sounding = started.filter((p) => now < Math.min(p.at + p.length, p.end));
    const p = (sounding.length > 0 ? sounding : started)[(sounding.length > 0 ? sounding : started).length - 1];
    return p.from + Math.min(Math.max(Math.min(now, p.end) - p.at, 0), p.length);
  };
  if (late > 0) {
    const recorded = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
      return recorded.call(this, Math.max(when, this.context.currentTime) + late, ...rest);
    };
  }
}, Number(process.env.VREL_MUSIC_LATE || 0));

// In real time: the music the show follows against the music heard, and the rows drawn against both.
if (clickToStart) await page.addInitScript(clickToStartScript);
await page.goto(url + (process.env.VREL_PLAY_QUERY || ''));
// The page started (after a click where asked); a wait that times out ends the check with what the
// page said, for the test to show.
try {
  if (clickToStart) {
    await page.waitForSelector('#start', { state: 'visible', timeout: 30000 });
    report.gateShown = true;
    await page.click('#start');
  }
  await page.waitForFunction(() => window.vrel && window.vrel.startedAt >= 0, null, { timeout: 30000 });
  // The page's own times: its first paint (the title and the progress bar) and the show's first frame.
  await page.waitForFunction(() => window.vrel.firstFrameAt >= 0, null, { timeout: 30000 });
  report.firstPaintMs = await page.evaluate(() => (performance.getEntriesByName('first-paint')[0] || { startTime: -1 }).startTime);
} catch (error) {
  report.error = String(error).split('\n')[0];
  report.page = await page.evaluate(() => ({ vrel: window.vrel, words: document.body.innerText })).catch(() => null);
  console.log(JSON.stringify(report));
  process.exit(1);
}
report.firstFrameMs = await page.evaluate(() => window.vrel.firstFrameAt);
const lateness = [];
let drift = 0;
const started = Date.now(), until = started + Number(secondsText) * 1000;
let heldSamples = 0;
let paused = /paused=1/.test(process.env.VREL_PLAY_QUERY || '');
while (Date.now() < until) {
  if (spaceAt.length > 0 && Date.now() - started >= spaceAt[0] * 1000) {
    spaceAt.shift();
    await page.keyboard.press('Space');
    paused = !paused;
  }
  const since = (Date.now() - started) / 1000;
  if (suspendAt >= 0 && since >= suspendAt && !report.suspended) report.suspended = await page.evaluate(() => window.vrel.audio.suspend().then(() => true));
  if (report.suspended && since >= suspendAt + suspendFor && !report.resumed) report.resumed = await page.evaluate(() => window.vrel.audio.resume().then(() => true));
  // The music heard just before and just after the show tells its position: the audio clock runs on
  // between the two reads (by tens of milliseconds where the page's thread loses the processor).
  const sample = await page.evaluate(() => {
    const before = window.musicHeard(), state = window.vrel.ended ? null : Module.state(), after = window.musicHeard();
    return { state, before, after, ended: window.vrel.ended, since: (performance.now() - window.vrel.startedAt) / 1000 };
  });
  if (sample.ended) {
    report.ended = true;
    report.lastRow = Number((await page.evaluate(() => window.vrel.lastState)).split(' ')[0]);
    break;
  }
  const [row, musicSeconds, playing] = sample.state.split(' ').map(Number);
  report.lastRow = row;
  report.firstRow ??= row;
  report.firstRowAfter ??= sample.since; // seconds the show had played by then
  // Rows while paused, from the second sample on (the first may show the frame before the press).
  heldSamples = paused ? heldSamples + 1 : 0;
  if (heldSamples > 1) {
    report.pausedRows.push(row);
    // The music held against the last music heard (what was played before the pause still reaches the ear).
    if (musicSeconds > 0 && sample.after !== null) report.pausedDrift = Math.max(report.pausedDrift ?? 0, Math.abs(musicSeconds - sample.after));
  }
  if (playing === 1 && musicSeconds > 0.5 && sample.before !== null && sample.after !== null) { // once the music is under way
    const least = Math.min(sample.before, sample.after), most = Math.max(sample.before, sample.after);
    drift = Math.max(drift, least - musicSeconds, musicSeconds - most);
    lateness.push(musicSeconds - row / ROWS_PER_SECOND); // the frame drawn last, behind the music now
    report.samples++;
  }
  await page.waitForTimeout(200);
}
report.drift = report.samples > 0 ? drift : null;
lateness.sort((a, b) => a - b);
report.medianLateness = lateness.length > 0 ? lateness[lateness.length >> 1] : null;
console.log(JSON.stringify(report));
await browser.close();
