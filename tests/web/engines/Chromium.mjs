// Debian's Chromium, headless, driven by Playwright's core: the browser, its contexts and pages are
// Playwright's own, which the other engines' pages imitate.

import {chromium} from 'playwright-core';

export const name = 'Chromium';

// What this engine's automation cannot do, with the reason a test that needs it is skipped.
export const cannot = {
  giveALanguageOfItsOwn: 'Chromium makes every language it is given (--lang, the locale) a well-formed tag: ' +
    'none reaches a page as "C" or as a malformed tag',
};

// Chromium lays Wine's Tahoma out with fractional advances, which the labels' widths round.
export const labelWidthTolerance = 3;

export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-gpu'],
  });
}

// A browser's context showing pages on the screen: Chromium emulates its size, its device pixels
// and, for a phone or a tablet, a mobile browser on a touch screen (the DevTools protocol's device
// metrics and touch emulation).
export function showing({width, height, ratio, mobile}) {
  return {viewport: {width, height}, screen: {width, height}, deviceScaleFactor: ratio, isMobile: mobile, hasTouch: mobile};
}

// The page gets the browser's focus to itself, which it loses to another page brought to the front
// and gets back with it, as a window does: Playwright would have every page think it has it.
export async function pageOpened(context, page) {
  const session = await context.newCDPSession(page);
  await session.send('Emulation.setFocusEmulationEnabled', {enabled: false});
  await page.bringToFront();
}

export const clipboard = {
  async write(page, text) {
    await page.evaluate((copied) => navigator.clipboard.writeText(copied), text);
  },
  async copiedBy(page, action) {
    await action();
    return page.evaluate(() => navigator.clipboard.readText());
  },
};

// The name a screen reader gives the element, from the page's accessibility tree: '- textbox
// "Сторона": 5'.
export async function accessibleName(page, selector) {
  const snapshot = await page.locator(selector).ariaSnapshot();
  return snapshot.match(/^- \w+ "((?:[^"\\]|\\.)*)"/)?.[1] ?? '';
}

export async function runScript(page, source) {
  await page.evaluate(source);
}

// A finger touching the first point, moved through the others, and lifted, as the touch screen
// of a context showing a phone or a tablet reports it.
export async function swipe(context, page, [first, ...others]) {
  const session = await context.newCDPSession(page);
  await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [first]});
  for (const point of others)
    await session.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [point]});
  await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await session.detach();
}
