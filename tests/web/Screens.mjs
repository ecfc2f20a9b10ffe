// Screens of every size and density for the page's tests, and what the page shows on them, read
// back: the controls' boxes and text sizes as shown, and the page's pixels as the screen shows them.
// Each engine shows a page on a screen as it can (the engine's showing()): Chromium emulates the
// phone's or the tablet's browser, Firefox and WebKitGTK show a window of the screen's size at its
// device pixel ratio; where an engine cannot, the test is skipped with its reason.

import {inflateSync} from 'node:zlib';

import {WebDriver} from './WebDriver.mjs';

// Screens as their browsers lay pages out on them, in CSS pixels, with their device pixel ratios:
// phones and tablets as Chromium's device list has them, a Chromebook's 1366 × 768 screen at
// 125 % and projectors' 1024 × 768 at 200 % and at 194 %, and the tests' desktop window.
export const screens = {
  'iPhone SE upright': {width: 320, height: 568, ratio: 2, mobile: true},
  'iPhone SE sideways': {width: 568, height: 320, ratio: 2, mobile: true},
  'iPhone 13 upright': {width: 390, height: 664, ratio: 3, mobile: true},
  'iPhone 13 sideways': {width: 750, height: 342, ratio: 3, mobile: true},
  'Pixel 7 upright': {width: 412, height: 839, ratio: 2.625, mobile: true},
  'Pixel 7 sideways': {width: 863, height: 360, ratio: 2.625, mobile: true},
  'iPad upright': {width: 810, height: 1080, ratio: 2, mobile: true},
  'iPad sideways': {width: 1080, height: 810, ratio: 2, mobile: true},
  'Chromebook 1366 × 768 at 125 %': {width: 1093, height: 614, ratio: 1.25, mobile: false},
  'projector 1024 × 768 at 200 %': {width: 512, height: 384, ratio: 2, mobile: false},
  'projector 1024 × 768 at 194 %': {width: 528, height: 396, ratio: 1.94, mobile: false},
  'desktop window': {width: 800, height: 600, ratio: 1, mobile: false},
};

// The main window opened on the screen. An engine that cannot show the screen throws Unsupported
// (skippingWhatTheEngineCannot).
export async function openOn(browser, site, screen) {
  const driver = new WebDriver(browser, site);
  await driver.open('main', {screen});
  return driver;
}

// Runs the function in the page with its one argument, and gives back what it returns.
export function inPage(driver, script, argument) {
  return driver.page.evaluate(script, argument);
}

// The page's pixels as the screen shows them, one a device pixel: {width, height, pixels}, each
// pixel 0xRRGGBB, row by row.
export async function screenshot(driver) {
  return decodePng(await driver.page.screenshot());
}

// A PNG image of 8-bit RGB or RGBA pixels, not interlaced, as the browsers write screenshots.
export function decodePng(file) {
  const chunks = [];
  let header;
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const data = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR')
      header = {width: data.readUInt32BE(0), height: data.readUInt32BE(4), depth: data[8], colour: data[9], interlace: data[12]};
    else if (type === 'IDAT')
      chunks.push(data);
    at += 12 + length;
  }
  const channels = {2: 3, 6: 4}[header.colour];
  if (header.depth !== 8 || !channels || header.interlace !== 0)
    throw new Error(`a PNG this reader does not read: ${JSON.stringify(header)}`);
  const {width, height} = header;
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? rows[y * stride + i - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      rows[y * stride + i] = (line[i] + [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter]) & 0xFF;
    }
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = (rows[i * channels] << 16) | (rows[i * channels + 1] << 8) | rows[i * channels + 2];
  return {width, height, pixels};
}

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const [toLeft, toUp, toUpLeft] = [left, up, upLeft].map((value) => Math.abs(estimate - value));
  return toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
}

// The shown window's controls as the screen shows them, in CSS pixels of the viewport: each one's
// box, the scale it is shown at and the size of its text (its font's size at that scale), its kind
// and text; the scale of the window's button; and the page's size and how far it scrolls.
export function shownControls(driver) {
  return inPage(driver, () => {
    const form = document.querySelector('.form:not([hidden])');
    const controls = [...form.querySelectorAll('[data-name]')].map((element) => {
      const box = element.getBoundingClientRect();
      const scale = box.height / element.offsetHeight; // the scale it is shown at
      return {
        name: element.dataset.name,
        kind: element.tagName.toLowerCase(),
        text: element.tagName === 'INPUT' ? element.value : element.textContent,
        left: box.left + scrollX, top: box.top + scrollY, width: box.width, height: box.height,
        scale, textPixels: parseFloat(getComputedStyle(element).fontSize) * scale,
      };
    });
    const page = document.documentElement;
    return {
      controls, scale: controls.find(({kind}) => kind === 'button').scale, ratio: devicePixelRatio,
      form: {width: form.offsetWidth, height: form.offsetHeight},
      view: {width: page.clientWidth, height: page.clientHeight},
      scrolls: {width: page.scrollWidth, height: page.scrollHeight},
    };
  });
}
