// The largest run in the browser: how long the program takes for 2,147,483,647 points in Debian's
// Chromium, and how live the page stays meanwhile, the longest gap between the page's own display
// frames and between the picture's frames from the program. Medians of several runs; the machine
// should be otherwise idle.
//   node bench/web/LargestRun.mjs http://127.0.0.1:8000/ [runs]
import {createRequire} from 'node:module';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const {chromium} = require('playwright-core');

const [address, runsText = '5'] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-gpu'],
});
const page = await browser.newPage();
await page.goto(new URL('index.html', address).href);
await page.waitForFunction(() => document.activeElement?.dataset.name === 'Button1');
await page.fill('[data-name=Edit2]', '2147483647');
await page.waitForFunction(() => !document.querySelector('[aria-busy]'));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = [];
for (let run = 0; run < Number(runsText); ++run) {
  const result = await page.evaluate(() => new Promise((done) => {
    const edit3 = document.querySelector('[data-name=Edit3]');
    const canvas = document.querySelector('canvas');
    const displayFrames = [];
    const pictureFrames = [];
    let running = true;
    const tick = (time) => { displayFrames.push(time); if (running) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    // A frame of the picture is drawn when the canvas's pixels change: watched through the page's
    // own drawing, once a display frame.
    const context = canvas.getContext('2d');
    const drawn = context.putImageData.bind(context);
    context.putImageData = (...args) => { pictureFrames.push(performance.now()); return drawn(...args); };
    const before = edit3.value;
    const start = performance.now();
    const poll = () => {
      if (edit3.value !== before && !document.querySelector('[aria-busy]')) {
        const end = performance.now();
        running = false;
        context.putImageData = drawn;
        const gaps = (times) => times.slice(1).reduce((longest, time, i) => Math.max(longest, time - times[i]), 0);
        done({seconds: (end - start) / 1000, displayGap: gaps(displayFrames), pictureGap: gaps(pictureFrames),
              pictureFrames: pictureFrames.length, inCircle: edit3.value});
      } else {
        setTimeout(poll, 5);
      }
    };
    document.querySelector('[data-name=Button1]').click();
    poll();
  }));
  results.push(result);
  console.log(`run ${run + 1}: ${result.seconds.toFixed(3)} s, longest gap between display frames ${result.displayGap.toFixed(1)} ms, ` +
    `between the picture's frames ${result.pictureGap.toFixed(1)} ms (${result.pictureFrames} frames), ${result.inCircle} inside`);
}
console.log(`median: ${median(results.map((r) => r.seconds)).toFixed(3)} s, display gap ${median(results.map((r) => r.displayGap)).toFixed(1)} ms, ` +
  `picture gap ${median(results.map((r) => r.pictureGap)).toFixed(1)} ms`);
await browser.close();
