// Opens each page in Debian's headless Chromium (sound allowed without a gesture), waits, and reports
// as JSON what a visitor sees: the page's title, the words on it (what is shown of its covers and
// notices) and whether the show ended, with which status.
//
//   node page.mjs WAIT_MS URL...
import { chromium } from 'playwright-core';

const [waitText, ...urls] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
         '--allow-file-access-from-files', '--disable-background-networking', '--no-first-run'],
});
const reports = [];
for (const url of urls) {
  const page = await browser.newPage({ viewport: { width: 800, height: 500 } }); // wider than the show's 4:3
  await page.goto(url);
  await page.waitForTimeout(Number(waitText));
  reports.push(await page.evaluate(() => ({
    title: document.title,
    words: document.body.innerText,
    ended: window.vrel ? window.vrel.ended : null,
    exitStatus: window.vrel ? window.vrel.exitStatus : null,
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  })));
  await page.close();
}
console.log(JSON.stringify(reports));
await browser.close();
