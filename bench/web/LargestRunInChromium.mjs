// The browser's build of largest_run (scripts/test-web.sh builds it) in Debian's Chromium rather
// than under Node: served from here on a page of its own, cross-origin isolated, so that the
// page has the finer clock that browsers keep for isolated pages. Prints what the program prints,
// its line or the reason it refused its arguments. BUILD_WEB names another build's folder than build-web/.
//   node bench/web/LargestRunInChromium.mjs [--instruction_set=baseline] [rounds [points]]
import {createRequire} from 'node:module';
import {readFile} from 'node:fs/promises';
import http from 'node:http';
import {pathToFileURL} from 'node:url';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const {chromium} = require('playwright-core');

const build = process.env.BUILD_WEB ? pathToFileURL(`${process.env.BUILD_WEB}/`) : new URL('../../build-web/', import.meta.url);
const program = new URL('bench/', build);
const args = JSON.stringify(process.argv.slice(2));
const page = `<!doctype html><meta charset="utf-8"><title>largest_run</title>
<script>var Module = {arguments: ${args}, print: (text) => { window.printed = text; },
  printErr: (text) => { window.printed = text; }};</script>
<script src="largest_run.js"></script>`;
const types = {'.js': 'text/javascript', '.wasm': 'application/wasm'};

const server = http.createServer(async (request, response) => {
  const headers = {'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'};
  const name = new URL(request.url, 'http://localhost').pathname.slice(1);
  if (name === '') {
    response.writeHead(200, {...headers, 'Content-Type': 'text/html'}).end(page);
  } else if (name === 'largest_run.js' || name === 'largest_run.wasm') {
    const body = await readFile(new URL(name, program));
    response.writeHead(200, {...headers, 'Content-Type': types[name.slice(name.lastIndexOf('.'))]}).end(body);
  } else {
    response.writeHead(404).end();
  }
});
await new Promise((listening) => server.listen(0, '127.0.0.1', listening));

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-gpu'],
});
const tab = await browser.newPage();
await tab.goto(`http://127.0.0.1:${server.address().port}/`);
await tab.waitForFunction(() => window.printed !== undefined, null, {timeout: 0});
const isolated = await tab.evaluate(() => self.crossOriginIsolated);
console.log(`${await tab.evaluate(() => window.printed)}${isolated ? '' : ' (not isolated: a clock of 100 µs)'}`);
await browser.close();
server.close();
