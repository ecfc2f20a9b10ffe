// The main window on screens of every size and density: the same controls, texts and tab order
// everywhere, text never under 11 CSS pixels, fields and the button big enough to hit where the
// screen has room, a window that grows to fill a big screen and a page that scrolls on a short one,
// and the run's picture drawn with every canvas pixel an equal whole number of device pixels.
//   ADDRESS=http://127.0.0.1:8123/ node --test tests/web/screens.test.mjs

import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {after, before, test} from 'node:test';

import {WebDriver, launchBrowser, skippingWhatTheEngineCannot} from './WebDriver.mjs';
import {inPage, openOn, screens, screenshot, shownControls} from './Screens.mjs';

const site = process.env.ADDRESS;
assert.ok(site, 'ADDRESS names where the site is served');

// The main window's controls as declared: their names, places and texts.
const declared = JSON.parse(readFileSync(new URL('../window/Behaviour.json', import.meta.url)))
  .rows.find((row) => row.name === 'the controls placed as declared')
  .steps.filter((step) => step.place).map(({place}) => ({name: place.control, bounds: place.bounds, text: place.text}));
const declaredWindow = {width: 527, height: 243};
const smallestText = 11; // the window's font, 8 points at 96 pixels per inch
const smallestTarget = 24; // a field or button a finger hits, in CSS pixels
const rounding = 0.01; // what a box's size in CSS pixels may lose to the layout's fixed point
// How far from a device pixel's edge a picture's edge may be read back, in device pixels, at the
// ratio, by an engine that reports places in units of the precision given (in CSS pixels).
const onDevicePixels = (ratio, precision) => 0.01 + ratio * precision / 2;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

function overlap(a, b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

// The two rows of a window on a screen narrower than its controls: the drawing area's row as wide
// as the screen allows at a whole number of device pixels a canvas pixel, and below it the rest at
// the largest whole-device-pixel scale at which both rows fit the screen, filling it (a step more
// would not fit); where none fits at the scale at which the fields and the button are 24 pixels,
// at that scale, the page scrolling as far as the controls reach. The picture is the canvas's
// size in its pixels.
function assertTwoRows(shown, fitting, picture) {
  const canvas = shown.controls.find(({kind}) => kind === 'canvas');
  const rest = shown.controls.filter(({kind}) => kind !== 'canvas');
  const top = Math.min(...rest.map((control) => control.top));
  const bottom = Math.max(...rest.map((control) => control.top + control.height));
  const width = Math.max(...rest.map((control) => control.left + control.width)) - Math.min(...rest.map((control) => control.left));
  assert.ok(top >= canvas.top + canvas.height, 'the rest beside the drawing area');
  const blocks = canvas.width * shown.ratio / picture.width;
  assert.ok(Math.abs(blocks - Math.round(blocks)) < 0.01 && Math.round(blocks) >= 1 &&
    (Math.round(blocks) + 1) * picture.width > shown.view.width * shown.ratio,
  `the drawing area at ${blocks} device pixels a canvas pixel on ${shown.view.width} CSS pixels at ${shown.ratio}`);
  // What grows with the scale: the margins above, between and below the rows, and the second row.
  const scale = Math.round(shown.scale * shown.ratio) / shown.ratio;
  const below = declaredWindow.height - Math.max(...declared.filter(({name}) => name !== 'PaintBox1').map(({bounds}) => bounds[1] + bounds[3]));
  const growing = canvas.top + (bottom - canvas.top - canvas.height) + below * scale;
  const heightAt = (at) => canvas.height + growing * at / scale;
  const step = 1 / shown.ratio;
  const screen = `${shown.view.width} × ${shown.view.height}`;
  if (fitting) {
    assert.ok(heightAt(scale) <= shown.view.height + rounding && shown.scrolls.height <= shown.view.height,
      `the rows ${heightAt(scale)} px high at a scale of ${scale} on ${screen}`);
    assert.ok(heightAt(scale + step) > shown.view.height + rounding || width * (scale + step) / scale > shown.view.width + rounding,
      `the rows leave ${shown.view.height - heightAt(scale)} px of ${screen} empty at a scale of ${scale}`);
  } else {
    const smallestSide = Math.min(...declared.filter(({name}) => /^(Edit|Button)/.test(name)).map(({bounds}) => Math.min(bounds[2], bounds[3])));
    assert.ok(heightAt(scale) > shown.view.height, `the rows ${heightAt(scale)} px high on ${screen}`);
    assert.ok(smallestSide * (scale - step) < smallestTarget, `a scale of ${scale}, more than the fields need`);
  }
}

// On every screen: whether the fields and the button are to be at least 24 pixels each way (where
// the window does not fit the screen at that size, they keep their declared sizes), whether the
// window is to grow beyond its declared size to fill the screen, and whether it shows in two rows
// that fit the screen or in two rows too high for it.
const legibleOn = [
  {screen: 'iPhone SE upright', targets: true, grows: false, twoRows: 'too high'},
  {screen: 'iPhone SE sideways', targets: false, grows: false},
  {screen: 'iPhone 13 upright', targets: true, grows: false, twoRows: 'fit'},
  {screen: 'iPhone 13 sideways', targets: true, grows: true},
  {screen: 'Pixel 7 upright', targets: true, grows: false, twoRows: 'fit'},
  {screen: 'Pixel 7 sideways', targets: true, grows: true},
  {screen: 'iPad upright', targets: true, grows: true},
  {screen: 'iPad sideways', targets: true, grows: true},
  {screen: 'Chromebook 1366 × 768 at 125 %', targets: true, grows: true},
  {screen: 'projector 1024 × 768 at 200 %', targets: false, grows: false},
  {screen: 'projector 1024 × 768 at 194 %', targets: false, grows: false},
  {screen: 'desktop window', targets: false, grows: false},
];

for (const row of legibleOn) {
  test(`on the ${row.screen} the window is whole and legible, with the same controls and tab order`, skippingWhatTheEngineCannot(async () => {
    const screen = screens[row.screen];
    const driver = await openOn(browser, site, screen);
    try {
      const texts = new Map((await shownControls(driver)).controls.map(({name, text}) => [name, text]));
      assert.deepEqual([...texts.keys()].sort(), declared.map(({name}) => name).sort());
      for (const {name, text} of declared)
        assert.equal(texts.get(name), text ?? '', name);
      await driver.click('Button1');
      assert.match(await driver.text('Edit3'), /^\d+$/, 'the button runs');
      const shown = await shownControls(driver);
      const named = new Map(shown.controls.map((control) => [control.name, control]));
      for (const {name, bounds} of declared) {
        const control = named.get(name);
        if (control.kind === 'canvas')
          continue;
        assert.ok(control.textPixels >= smallestText - rounding, `${name}: text of ${control.textPixels} px`);
        if (control.kind === 'label')
          continue;
        const least = bounds.slice(2).map((side) => Math.max(side, row.targets ? smallestTarget : 0));
        assert.ok(control.width >= least[0] - rounding && control.height >= least[1] - rounding,
          `${name}: ${control.width} × ${control.height} px`);
      }
      for (const [i, one] of shown.controls.entries()) {
        for (const other of shown.controls.slice(i + 1))
          assert.ok(!overlap(one, other), `${one.name} overlaps ${other.name}`);
        assert.ok(one.left >= 0 && one.top >= 0 && one.left + one.width <= shown.scrolls.width + rounding &&
          one.top + one.height <= shown.scrolls.height + rounding, `${one.name} is beyond the page's edges`);
      }
      assert.ok(shown.scrolls.width <= shown.view.width, `the page scrolls sideways: ${shown.scrolls.width} px wide`);
      // Shown at a whole number of device pixels for each of its own, the largest that fits, as
      // far as the button's height reads back.
      const devicePixels = shown.scale * shown.ratio;
      const readBack = 1e-4 + devicePixels * driver.placePrecision() / (2 * named.get('Button1').height);
      assert.ok(shown.scale === 1 || Math.abs(devicePixels - Math.round(devicePixels)) < readBack, `shown at ${shown.scale}`);
      const scale = shown.scale === 1 ? 1 : Math.round(devicePixels) / shown.ratio;
      if (row.grows) {
        const next = scale + 1 / shown.ratio;
        assert.ok(scale > 1 && (declaredWindow.width * next > shown.view.width || declaredWindow.height * next > shown.view.height),
          `shown at ${scale} on ${shown.view.width} × ${shown.view.height}`);
      } else if (shown.form.width === declaredWindow.width) {
        assert.equal(scale, 1);
      }
      if (row.twoRows)
        assertTwoRows(shown, row.twoRows === 'fit', await driver.picture());
      else
        assert.equal(shown.form.width, declaredWindow.width, 'in two rows');
      const order = [];
      for (let i = 0; i < 5; ++i) {
        await driver.press('Tab');
        order.push(await driver.focused());
      }
      assert.deepEqual(order, ['Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1']);
    } finally {
      await driver.close();
    }
  }));
}

test('on the desktop window the window shows as declared, at the page\'s top left', async () => {
  const driver = new WebDriver(browser, site);
  await driver.open('main');
  try {
    const shown = await shownControls(driver);
    assert.equal(shown.scale, 1);
    assert.deepEqual(shown.form, declaredWindow);
    for (const {name, bounds} of declared) {
      const control = shown.controls.find((one) => one.name === name);
      assert.deepEqual([control.left, control.top], bounds.slice(0, 2), name);
    }
  } finally {
    await driver.close();
  }
});

// Screens whose device pixel ratio is no whole number, and a phone's and a tablet's whose ratio is.
const pictureOn = [
  {name: 'a phone at 2.22, upright', screen: {width: 360, height: 740, ratio: 2.22, mobile: true}},
  {name: 'a phone at 2.22, sideways', screen: {width: 740, height: 360, ratio: 2.22, mobile: true}},
  {name: 'a Chromebook at 125 %', screen: screens['Chromebook 1366 × 768 at 125 %']},
  {name: 'a desktop window at 125 %', screen: {width: 800, height: 600, ratio: 1.25, mobile: false}},
  {name: 'a projector at 194 %', screen: screens['projector 1024 × 768 at 194 %']},
  {name: 'a Pixel 7 at 2.625', screen: screens['Pixel 7 upright']},
  {name: 'an iPhone 13 at 3', screen: screens['iPhone 13 upright']},
  {name: 'an iPad at 2, sideways', screen: screens['iPad sideways']},
];

for (const row of pictureOn) {
  test(`on ${row.name} every canvas pixel is the same whole number of device pixels, the picture centred`, skippingWhatTheEngineCannot(async () => {
    const driver = await openOn(browser, site, row.screen);
    try {
      await driver.click('Button1');
      const picture = await driver.picture();
      const place = await inPage(driver, ([left, top, width, height]) => {
        const form = document.querySelector('.form:not([hidden])');
        const canvas = form.querySelector('canvas');
        const field = form.querySelector('[data-name="Edit1"]');
        const shown = canvas.getBoundingClientRect();
        const box = form.getBoundingClientRect();
        const scale = field.getBoundingClientRect().height / field.offsetHeight;
        // The drawing area: its declared box in the window, or, where the window shows in two
        // rows, the picture's row across the page.
        const twoRows = field.getBoundingClientRect().top >= shown.bottom;
        const area = twoRows ? {left: 0, width: document.documentElement.clientWidth}
          : {left: box.left + left * scale, width: width * scale, top: box.top + top * scale, height: height * scale};
        return {ratio: devicePixelRatio, shown: {left: shown.left, top: shown.top, width: shown.width, height: shown.height}, area};
      }, declared.find(({name}) => name === 'PaintBox1').bounds);
      const device = (value) => value * place.ratio;
      const readBack = onDevicePixels(place.ratio, driver.placePrecision());
      const [left, top, width, height] = ['left', 'top', 'width', 'height'].map((side) => device(place.shown[side]));
      for (const [side, value] of Object.entries({left, top, width, height}))
        assert.ok(Math.abs(value - Math.round(value)) < readBack, `the picture's ${side} at ${value} device pixels`);
      const block = Math.round(width) / picture.width;
      assert.ok(Number.isInteger(block) && Math.round(height) === block * picture.height,
        `${Math.round(width)} × ${Math.round(height)} device pixels for ${picture.width} × ${picture.height} canvas pixels`);
      const shot = await screenshot(driver);
      let wrong = 0;
      for (let y = 0; y < block * picture.height; ++y) {
        for (let x = 0; x < block * picture.width; ++x) {
          const expected = picture.pixels[Math.floor(y / block) * picture.width + Math.floor(x / block)] & 0xFFFFFF;
          wrong += shot.pixels[(Math.round(top) + y) * shot.width + Math.round(left) + x] === expected ? 0 : 1;
        }
      }
      assert.equal(wrong, 0, `device pixels unlike their canvas pixel, with ${block} device pixels a canvas pixel`);
      const before = left - device(place.area.left);
      const beyond = device(place.area.left + place.area.width) - (left + width);
      const centred = (one, other) => one > -readBack && other > -readBack && Math.abs(one - other) <= 1 + readBack;
      assert.ok(centred(before, beyond), `margins of ${before} and ${beyond} device pixels`);
      if (place.area.height !== undefined) {
        const above = top - device(place.area.top);
        const below = device(place.area.top + place.area.height) - (top + height);
        assert.ok(centred(above, below), `margins of ${above} and ${below} device pixels`);
      }
    } finally {
      await driver.close();
    }
  }));
}

// A page shorter than the window's layout, as on a phone held sideways with its keyboard up: the
// button has the focus, the page has scrolled to show it, and the top field is cut off. Each way of
// scrolling brings the page back to its top.
const scrollingBack = [
  {name: 'the mouse wheel', scroll: (driver) => driver.page.mouse.move(100, 50).then(() => driver.page.mouse.wheel(0, -400))},
  {name: 'the Home key', scroll: (driver) => driver.press('Home')},
  {name: 'the Page Up key', scroll: (driver) => driver.press('PageUp')},
  // A finger drawn down the whole height of the page, 140 pixels, in steps of 10.
  {name: 'a swipe', touch: true, scroll: (driver) => driver.swipe({x: 100, from: 5, to: 145, step: 10})},
];

for (const way of scrollingBack) {
  test(`a page shorter than the window scrolls back to the top field with ${way.name}`, skippingWhatTheEngineCannot(async () => {
    const short = {width: 568, height: 150, ratio: 1, mobile: Boolean(way.touch)};
    let driver;
    if (way.touch) {
      driver = await openOn(browser, site, short);
    } else {
      driver = new WebDriver(browser, site);
      await driver.open('main');
      await driver.resize(short.width, short.height);
    }
    try {
      for (let i = 0; i < 5; ++i)
        await driver.press('Tab');
      assert.equal(await driver.focused(), 'Button1');
      const topField = () => inPage(driver, () => {
        const field = document.querySelector('.form:not([hidden]) [data-name="Edit1"]').getBoundingClientRect();
        return {top: field.top, bottom: field.bottom, scrolled: scrollY};
      });
      const cut = await topField();
      assert.ok(cut.scrolled > 0 && cut.top < 0, `the button's focus scrolled the page to ${cut.scrolled}`);
      await way.scroll(driver);
      await driver.page.waitForFunction(() => scrollY === 0, null, {timeout: 10000});
      const back = await topField();
      assert.ok(back.top >= 0 && back.bottom <= short.height, `the top field at ${back.top}`);
      assert.equal(await driver.focused(), 'Button1');
    } finally {
      await driver.close();
    }
  }));
}
