// The site in the browser, beyond the window's behaviour: it installs as an app and works with no
// network after one visit, every text reaches the page as text, the page runs only its own
// scripts and asks no other server anything, the error box's keys, the page's language's decimal
// separator, and the window in two rows on a phone's width.
//   ADDRESS=http://127.0.0.1:8123/ SITE_FOLDER=build-web/test-site SERVE_WEB=scripts/serve-web.mjs \
//     node --test tests/web/site.test.mjs

import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {after, before, test} from 'node:test';

import {shownControls} from './Screens.mjs';
import {WebDriver, launchBrowser} from './WebDriver.mjs';

const site = process.env.ADDRESS;
assert.ok(site, 'ADDRESS names where the site is served');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function opened(form = 'main', options = {}) {
  const driver = new WebDriver(browser, options.site ?? site);
  await driver.open(form);
  return driver;
}

// A server of the site of its own, which the test can stop.
async function serveTheSite() {
  const server = spawn(process.execPath, [process.env.SERVE_WEB, process.env.SITE_FOLDER, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const [address] = await once(server.stdout, 'data');
  return {server, address: address.toString().trim()};
}

test('after one visit the page loads and runs with no network', async () => {
  const {server, address} = await serveTheSite();
  const driver = await opened('main', {site: address});
  try {
    await driver.page.evaluate(() => navigator.serviceWorker.ready);
    await driver.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 20000});
    server.kill();
    await once(server, 'exit');
    await driver.page.reload();
    await driver.page.waitForFunction(() => document.querySelector('.form:not([hidden])'), null, {timeout: 20000});
    await driver.settle();
    await driver.click('Button1');
    assert.match(await driver.text('Edit3'), /^\d+$/);
    assert.notEqual(await driver.text('Edit4'), '');
  } finally {
    server.kill();
    await driver.close();
  }
});

test('a text of markup in a field shows as text, and runs nothing', async () => {
  const driver = await opened();
  try {
    const markup = '<img src=x onerror="document.title=\'ran\'"><b>bold</b>';
    let dialogs = 0;
    driver.page.on('dialog', (dialog) => { ++dialogs; dialog.dismiss(); });
    await driver.typeInto('Edit1', markup);
    const box = await driver.answerErrorBox(() => driver.click('Button1'));
    assert.ok(box.shown);
    assert.equal(box.text, `'${markup}' is not a valid integer value.`);
    assert.equal(await driver.page.evaluate(() => document.querySelectorAll('#error-box img:not(.icon), #error-box b').length), 0);
    assert.equal(await driver.text('Edit1'), markup);
    assert.equal(await driver.page.title(), 'Монте-Карло');
    assert.equal(dialogs, 0);
  } finally {
    await driver.close();
  }
});

test('the page runs only its own scripts, evaluates no text and asks no other server', async () => {
  const driver = new WebDriver(browser, site);
  const requested = [];
  const origin = new URL(site).origin;
  const context = await browser.newContext();
  context.on('request', (request) => requested.push(request.url()));
  driver.context = context;
  driver.page = await driver.newPage();
  try {
    await driver.page.goto(new URL('index.html', site).href);
    await driver.page.waitForFunction(() => document.activeElement?.dataset.name === 'Button1', null, {timeout: 20000});
    await driver.click('Button1');
    assert.equal(await driver.page.evaluate(() => document.querySelectorAll('script:not([src])').length), 0);
    const policy = await driver.page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
    // Neither a script written into the page nor a text handed to a timer runs: what an injection
    // would try.
    const ran = await driver.page.evaluate(() => new Promise((done) => {
      const inline = document.createElement('script');
      inline.textContent = 'window.injected = "inline";';
      document.head.append(inline);
      setTimeout('window.injected = "timer";', 0);
      setTimeout(() => done(window.injected ?? 'nothing'), 50);
    }));
    assert.equal(ran, 'nothing');
    assert.ok(requested.length > 0);
    for (const url of requested)
      assert.equal(new URL(url).origin, origin, url);
  } finally {
    await context.close();
  }
});

test('the site installs as an app named Монте-Карло, with its icons', async () => {
  const driver = await opened();
  try {
    const manifest = await driver.page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.name, 'Монте-Карло');
    assert.equal(manifest.display, 'standalone');
    const sizes = await driver.page.evaluate(async (icons) => Promise.all(icons.map(async ({src, sizes, purpose}) => {
      const image = await createImageBitmap(await (await fetch(src)).blob());
      return `${image.width}x${image.height} ${sizes} ${purpose}`;
    })), manifest.icons);
    assert.deepEqual(sizes, ['192x192 192x192 any', '512x512 512x512 any', '512x512 512x512 maskable']);
  } finally {
    await driver.close();
  }
});

test('Enter and Escape close the error box, and the focus goes back where it was', async () => {
  const driver = await opened();
  try {
    await driver.typeInto('Edit2', '0');
    for (const key of ['Enter', 'Escape']) {
      await driver.press('Shift+Tab');
      await driver.press('Shift+Tab');
      assert.equal(await driver.focused(), 'Button1');
      await driver.page.keyboard.press('Space');
      await driver.page.waitForFunction(() => document.getElementById('error-box').open);
      assert.equal(await driver.page.evaluate(() => document.activeElement.id), 'error-ok');
      await driver.page.keyboard.press(key);
      await driver.page.waitForFunction(() => !document.getElementById('error-box').open);
      await driver.settle();
      assert.equal(await driver.focused(), 'Button1', key);
      await driver.press('Tab');
      await driver.press('Tab');
    }
  } finally {
    await driver.close();
  }
});

test('the estimate is written with the decimal separator of the page\'s language', async () => {
  const driver = new WebDriver(browser, site);
  driver.context = await browser.newContext({locale: 'uk-UA'});
  driver.page = await driver.newPage();
  try {
    await driver.page.goto(new URL('index.html', site).href);
    await driver.page.waitForFunction(() => document.activeElement?.dataset.name === 'Button1', null, {timeout: 20000});
    await driver.typeInto('Edit2', '1000');
    // 4 × count ÷ 1000 is a whole number only for counts of 250, 500, 750 and 1000.
    let estimate = '';
    for (let run = 0; run < 5 && !/\D/.test(estimate); ++run) {
      await driver.click('Button1');
      estimate = await driver.text('Edit4');
    }
    assert.match(estimate, /^\d,\d+$/);
  } finally {
    await driver.close();
  }
});

test('on a phone\'s width the window shows in two rows: the drawing area, then the rest as declared', async () => {
  const driver = await opened();
  try {
    await driver.resize(360, 640);
    const shown = await shownControls(driver);
    assert.ok(shown.scrolls.width <= 360, `${shown.scrolls.width} wide`);
    const at = Object.fromEntries(shown.controls.map((control) => [control.name, control]));
    const picture = at.PaintBox1;
    // The button, the fields and their labels below the picture, placed as declared to each other
    // at their one scale, with text of at least the declared 11 pixels.
    const declared = {Label1: [392, 35], Label5: [360, 136], Button1: [392, 200], Edit1: [448, 32], Edit4: [448, 152]};
    const {scale} = at.Button1;
    for (const [name, [left, top]] of Object.entries(declared)) {
      assert.ok(at[name].top >= picture.top + picture.height, `${name} beside the drawing area`);
      assert.ok(at[name].textPixels >= 11, `${name}: text of ${at[name].textPixels} px`);
      assert.ok(Math.abs(at[name].left - at.Edit1.left - (left - 448) * scale) < 0.05 &&
        Math.abs(at[name].top - at.Edit1.top - (top - 32) * scale) < 0.05, `${name} at ${at[name].left}, ${at[name].top}`);
    }
  } finally {
    await driver.close();
  }
});
