// The site in the browser, beyond the window's behaviour: it installs as an app and works with no
// network after one visit, every text reaches the page as text, the page runs only its own
// scripts and asks no other server anything, nothing shows on the browser's console, the error
// box's keys, the decimal separator of the browser's language and the start with a language that
// names no number format or without the site's font, the button's text colour, and the window in
// two rows on a phone's width. BROWSER names the engine (WebDriver.mjs).
//   ADDRESS=http://127.0.0.1:8123/ SITE_FOLDER=build-web/test-site SERVE_WEB=scripts/serve-web.mjs \
//     node --test tests/web/site.test.mjs

import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {cpSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {shownControls} from './Screens.mjs';
import {WebDriver, engine, launchBrowser, skippingWhatTheEngineCannot} from './WebDriver.mjs';

const site = process.env.ADDRESS;
assert.ok(site, 'ADDRESS names where the site is served');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function opened(form = 'main', options = {}) {
  const driver = new WebDriver(browser, options.site ?? site);
  await driver.open(form, options);
  return driver;
}

// A server of the site, or of the folder given, of its own, which the test can stop.
async function serveTheSite(folder = process.env.SITE_FOLDER) {
  const server = spawn(process.execPath, [process.env.SERVE_WEB, folder, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const [address] = await once(server.stdout, 'data');
  return {server, address: address.toString().trim()};
}

test('after one visit the page loads and runs with no network', async () => {
  const {server, address} = await serveTheSite();
  const driver = await opened('main', {site: address});
  try {
    await driver.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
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

// The site's font as a server may fail to give it: not there at all, or a file that is no font.
const fontsThatFail = [
  {name: 'missing', make: (font) => rmSync(font)},
  {name: 'no font', make: (font) => writeFileSync(font, 'Not a font.\n')},
];

for (const {name, make} of fontsThatFail) {
  test(`with the site's font ${name} the window starts in the browser's own font, and runs`, async () => {
    const folder = mkdtempSync(join(tmpdir(), 'site-'));
    cpSync(process.env.SITE_FOLDER, folder, {recursive: true});
    make(join(folder, 'fonts', 'tahoma.ttf'));
    const {server, address} = await serveTheSite(folder);
    try {
      const driver = await opened('main', {site: address});
      try {
        const loaded = await driver.page.evaluate(() => [...document.fonts].filter(({status}) => status === 'loaded').map(({family}) => family));
        assert.deepEqual(loaded, [], 'the site\'s font loaded');
        await driver.click('Button1');
        assert.match(await driver.text('Edit3'), /^\d+$/);
        assert.match(await driver.text('Edit4'), /^\d/);
      } finally {
        await driver.close();
      }
    } finally {
      server.kill();
      rmSync(folder, {recursive: true, force: true});
    }
  });
}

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

test('the page runs only its own scripts and evaluates no text', async () => {
  const driver = await opened();
  try {
    await driver.click('Button1');
    assert.equal(await driver.page.evaluate(() => document.querySelectorAll('script:not([src])').length), 0);
    const policy = await driver.page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
    assert.match(policy, /default-src 'self'/);
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
    assert.match(policy, /object-src 'none'/);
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
    // Firefox reports each script it refused as an error of the page's: those are no failure.
    assert.ok(driver.errors.every((error) => /Content-Security-Policy/.test(error.message)), driver.errors.join('; '));
    driver.errors.length = 0;
  } finally {
    await driver.close();
  }
});

test('the page and its program ask no other server anything', {skip: engine.cannot.watchRequests}, async () => {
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
    // The program's own script and code, which its worker fetches, are among them.
    assert.ok(requested.some((url) => url.endsWith('.wasm')), requested.join(' '));
    for (const url of requested)
      assert.equal(new URL(url).origin, origin, url);
  } finally {
    await context.close();
  }
});

test('nothing shows on the browser\'s console as the page loads, runs and reports an error', async () => {
  const driver = await opened();
  try {
    await driver.click('Button1');
    await driver.typeInto('Edit2', '0');
    assert.ok((await driver.answerErrorBox(() => driver.click('Button1'))).shown);
    // Where the engine's automation passes no console message on, WebKit's own messages (of the
    // page's markup, styles, policy and requests) are read from its console as the page loads in a
    // browser of its own; the page's script errors are recorded either way, and fail the test as it
    // closes the page.
    const messages = engine.cannot.watchConsole ? await engine.consoleOfALoad(new URL('index.html', site).href) : driver.console;
    assert.deepEqual(messages, []);
  } finally {
    await driver.close();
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

// The estimate of a run of 1000 points with a fraction in it: 4 × count ÷ 1000 is a whole number
// only for counts of 250, 500, 750 and 1000.
async function estimateWithAFraction(driver) {
  await driver.typeInto('Edit2', '1000');
  let estimate = '';
  for (let run = 0; run < 5 && !/\D/.test(estimate); ++run) {
    await driver.click('Button1');
    estimate = await driver.text('Edit4');
  }
  return estimate;
}

test('the estimate is written with the decimal separator of the browser\'s language', async () => {
  const driver = await opened('main', {locale: 'uk-UA'});
  try {
    assert.equal(await driver.page.evaluate(() => navigator.language), 'uk-UA');
    assert.match(await estimateWithAFraction(driver), /^\d,\d+$/);
  } finally {
    await driver.close();
  }
});

// Languages a page may be told that name no number format: the C locale's name, nothing, a tag
// written with the C library's underscore, a tag too short for a language.
const unusableLanguages = [
  {name: 'the C locale\'s "C"', language: 'C'},
  {name: 'an empty language', language: ''},
  {name: 'a tag with an underscore, "en_US"', language: 'en_US'},
  {name: 'a tag of one letter, "x"', language: 'x'},
];

for (const {name, language} of unusableLanguages) {
  test(`with ${name} as the browser's language the window starts, and writes a dot`,
    {skip: engine.cannot.runScriptsBeforeThePage}, async () => {
      const driver = await opened('main', {navigatorLanguage: language});
      try {
        assert.equal(await driver.page.evaluate(() => navigator.language), language);
        assert.match(await estimateWithAFraction(driver), /^\d\.\d+$/);
      } finally {
        await driver.close();
      }
    });
}

// The browser's own language "C": Firefox's language setting, or WebKitGTK in the C locale, whose
// language it reports as "C".
test('in a browser whose own language is "C" the window starts, and writes a dot',
  {skip: engine.cannot.giveALanguageOfItsOwn}, async () => {
    const driver = await opened('main', {locale: 'C'});
    try {
      assert.equal(await driver.page.evaluate(() => navigator.language), 'C');
      assert.match(await estimateWithAFraction(driver), /^\d\.\d+$/);
    } finally {
      await driver.close();
    }
  });

// The darkest pixel of each element's text, 0 to 255 on each of red, green and blue, from a
// screenshot of the page.
async function darkestOfTheTexts(driver, selectors) {
  const screenshot = Buffer.from(await driver.page.screenshot()).toString('base64');
  return driver.page.evaluate(async ([picture, texts]) => {
    const bytes = Uint8Array.from(atob(picture), (character) => character.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const scale = image.width / innerWidth;
    return texts.map((selector) => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector(selector));
      const box = range.getBoundingClientRect();
      const {data} = context.getImageData(Math.floor(box.left * scale), Math.floor(box.top * scale),
        Math.ceil(box.width * scale), Math.ceil(box.height * scale));
      let darkest = 255;
      for (let i = 0; i < data.length; i += 4)
        darkest = Math.min(darkest, Math.max(data[i], data[i + 1], data[i + 2]));
      return darkest;
    });
  }, [screenshot, selectors]);
}

test('the button\'s text is drawn in the desktop\'s button-text colour, not greyed', async () => {
  const driver = await opened();
  try {
    const colours = await driver.page.evaluate(() => {
      const probe = document.createElement('div');
      probe.style.color = 'ButtonText';
      document.body.append(probe);
      const buttonText = getComputedStyle(probe).color;
      probe.remove();
      const button = getComputedStyle(document.querySelector('.form [data-name="Button1"]'));
      return {buttonText, text: button.color, opacity: button.opacity};
    });
    const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
    const [red, green, blue, alpha = 1] = channels(colours.text);
    assert.deepEqual([red, green, blue], channels(colours.buttonText).slice(0, 3), JSON.stringify(colours));
    assert.equal(alpha, 1, JSON.stringify(colours));
    assert.equal(colours.opacity, '1');
    // As dark as the same text in that colour, opaque, at the same fraction of a pixel: away from
    // the button's focus, drawn in dots of the window's text colour.
    await driver.press('Tab');
    await driver.page.evaluate(([r, g, b]) => {
      const button = document.querySelector('.form [data-name="Button1"]');
      const range = document.createRange();
      range.selectNodeContents(button);
      const place = range.getBoundingClientRect();
      const same = document.createElement('span');
      same.id = 'same-text';
      same.textContent = button.textContent;
      Object.assign(same.style, {position: 'fixed', left: `${place.left}px`, top: `${place.top + 40}px`,
        font: getComputedStyle(button).font, color: `rgb(${r} ${g} ${b})`, whiteSpace: 'pre'});
      document.body.append(same);
      return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    }, [red, green, blue]);
    const [button, same] = await darkestOfTheTexts(driver, ['.form [data-name="Button1"]', '#same-text']);
    assert.ok(button <= same + 2, `the button's text at ${button}, the same text in its colour at ${same}`);
  } finally {
    await driver.close();
  }
});

test('on a phone\'s width the window shows in two rows: the drawing area, then the rest as declared', skippingWhatTheEngineCannot(async () => {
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
}));
