// How long the page takes to load, from the request to the window shown and focused: on a first
// visit (nothing cached) and on a later one (the service worker's cache), in Debian's Chromium
// from a local server. Medians of several loads.
//   node bench/web/LoadTime.mjs http://127.0.0.1:8000/ [loads]
import {createRequire} from 'node:module';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const {chromium} = require('playwright-core');

const [address, loadsText = '5'] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-gpu'],
});
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const shown = () => document.activeElement?.dataset.name === 'Button1';
const first = [];
const later = [];
for (let load = 0; load < Number(loadsText); ++load) {
  const context = await browser.newContext();
  const page = await context.newPage();
  let start = Date.now();
  await page.goto(new URL('index.html', address).href);
  await page.waitForFunction(shown, null, {polling: 5});
  first.push(Date.now() - start);
  await page.evaluate(() => navigator.serviceWorker.ready);
  start = Date.now();
  await page.reload();
  await page.waitForFunction(shown, null, {polling: 5});
  later.push(Date.now() - start);
  await context.close();
}
console.log(`first visit: median ${median(first)} ms (${first.join(', ')})`);
console.log(`later visit: median ${median(later)} ms (${later.join(', ')})`);
await browser.close();
