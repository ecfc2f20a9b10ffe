// Debian's Firefox ESR, driven over WebDriver BiDi by Puppeteer's core, shown on the X display that
// RunInBrowser.sh gives it. Its browser, contexts and pages speak the part of Playwright's that the
// tests use, so that one driver serves every engine.

import puppeteer from 'puppeteer-core';

import {Keyboard} from './Keyboard.mjs';
import {webDriverKey} from './Keys.mjs';
import {Locator} from './Locator.mjs';
import {Unsupported} from './Unsupported.mjs';
import * as display from './XDisplay.mjs';

export const name = 'Firefox';

export const cannot = {
  swipe: 'Firefox over WebDriver BiDi hands the page touch events of the automation\'s own making, which scroll nothing',
};

// Firefox lays Wine's Tahoma out with fractional advances, which the labels' widths round.
export const labelWidthTolerance = 3;

// Firefox reports a box's place and size in its app units, 60 a CSS pixel: a transformed box's
// edge, exact in device pixels, reads back up to half of one off.
export const placePrecision = 1 / 60;

// WebDriver's key values over BiDi, which Firefox delivers as its keyboard's, the keypad's Enter
// and Space on a button included; but for the clipboard's keys, typed on the display's keyboard.
// With Ctrl+C sent over BiDi the page copies, but Firefox at times leaves the display's clipboard
// with the program that held it: taking it needs the time of an event from the display, and a key
// sent over BiDi is none.
class KeyboardOfFirefox extends Keyboard {
  constructor(page) {
    super(page, new Set(['Control+C', 'Control+V']));
  }

  async down(key) {
    await this.page.raw.keyboard.down(webDriverKey(key));
  }

  async up(key) {
    await this.page.raw.keyboard.up(webDriverKey(key));
  }

  async type(text) {
    await this.page.raw.keyboard.type(text);
  }
}

class ElementOfFirefox extends Locator {
  async element() {
    const element = await this.page.raw.$(this.selector);
    if (!element)
      throw new Error(`no element ${this.selector}`);
    return element;
  }

  async evaluate(action, argument) {
    return (await this.element()).evaluate(action, argument);
  }
}

class Page {
  constructor(raw, pid) {
    this.raw = raw;
    this.pid = pid;
    this.keyboard = new KeyboardOfFirefox(this);
    // The mouse over BiDi, its wheel turned by the deltas in CSS pixels.
    this.mouse = {
      move: (x, y) => raw.mouse.move(x, y),
      wheel: (deltaX, deltaY) => raw.mouse.wheel({deltaX, deltaY}),
    };
  }

  locator(selector) {
    return new ElementOfFirefox(this, selector);
  }

  evaluate(action, argument) {
    return this.raw.evaluate(action, argument);
  }

  // Polled rather than at each display frame, which a page in the background has none of.
  waitForFunction(predicate, argument, {timeout = 30000} = {}) {
    return this.raw.waitForFunction(predicate, {timeout, polling: 10}, argument);
  }

  addInitScript(script, argument) {
    return this.raw.evaluateOnNewDocument(script, argument);
  }

  async goto(url) {
    await this.raw.goto(url);
  }

  async reload() {
    await this.raw.reload();
  }

  title() {
    return this.raw.title();
  }

  // The page's tab in front, and its Firefox's window the display's active one, which the keys typed
  // on the display's keyboard go to.
  async bringToFront() {
    await this.raw.bringToFront();
    const [window] = await display.visibleWindows('', this.pid);
    if (!window)
      throw new Error(`Firefox (process ${this.pid}) shows no window`);
    await display.activate(window);
  }

  async setViewportSize({width, height}) {
    await this.raw.setViewport({...this.raw.viewport(), width, height});
  }

  viewportSize() {
    const {width, height} = this.raw.viewport();
    return {width, height};
  }

  screenshot(options) {
    return this.raw.screenshot(options);
  }

  close() {
    return this.raw.close();
  }

  on(event, listener) {
    if (event === 'console')
      this.raw.on('console', (message) => listener({type: () => (message.type() === 'warn' ? 'warning' : message.type()), text: () => message.text()}));
    else
      this.raw.on(event, listener);
  }
}

class Context {
  constructor(raw, pid, viewport, deviceScaleFactor) {
    this.raw = raw;
    this.pid = pid;
    this.viewport = {...viewport, deviceScaleFactor};
    this.requestListeners = [];
  }

  async newPage() {
    const page = new Page(await this.raw.newPage(), this.pid);
    await page.raw.setViewport(this.viewport);
    for (const listener of this.requestListeners)
      page.on('request', listener);
    return page;
  }

  // The clipboard is the display's, open to every page.
  async grantPermissions() {}

  on(event, listener) {
    if (event !== 'request')
      throw new Error(`no such event of a context here: ${event}`);
    this.requestListeners.push(listener);
  }

  close() {
    return this.raw.close();
  }
}

// A Firefox for each language the tests ask for, since Firefox has one language for all its pages
// (intl.accept_languages, the language a user chooses in its settings).
class Browser {
  constructor() {
    this.processes = new Map();
  }

  process(language) {
    if (!this.processes.has(language)) {
      this.processes.set(language, puppeteer.launch({
        browser: 'firefox',
        executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
        headless: false,
        timeout: 120000,
        protocolTimeout: 600000,
        extraPrefsFirefox: {'intl.accept_languages': language},
      }));
    }
    return this.processes.get(language);
  }

  async newContext({viewport = {width: 1280, height: 720}, locale = 'en-US', deviceScaleFactor = 1, ...others} = {}) {
    if (Object.keys(others).length > 0)
      throw new Unsupported(`Firefox's contexts here take no ${Object.keys(others).join(', ')}`);
    const firefox = await this.process(locale);
    return new Context(await firefox.createBrowserContext(), firefox.process().pid, viewport, deviceScaleFactor);
  }

  async close() {
    for (const firefox of this.processes.values())
      await (await firefox).close();
  }
}

export async function launch() {
  const browser = new Browser();
  await browser.process('en-US');
  return browser;
}

// A browser's context showing pages on the screen: a window of the screen's size in CSS pixels,
// with its device pixels per CSS pixel, whole or not (BiDi's viewport and device pixel ratio). It
// is Firefox's desktop browser whatever the screen, with a mouse and no touch screen.
export function showing({width, height, ratio}) {
  return {viewport: {width, height}, deviceScaleFactor: ratio};
}

export async function pageOpened(context, page) {
  await page.bringToFront();
}

// The clipboard is the display's.
export {clipboard} from './XDisplay.mjs';

// The name Firefox's accessibility tree gives the element: the one, among the texts that could name
// it (its labels', its ARIA label's, those of the elements that label it, its title), under which
// the tree finds it.
export async function accessibleName(page, selector) {
  const element = await page.locator(selector).element();
  const candidates = await element.evaluate((named) => {
    const texts = [...(named.labels ?? [])].map((label) => label.textContent);
    const labelledBy = (named.getAttribute('aria-labelledby') ?? '').split(/\s+/).filter(Boolean);
    texts.push(labelledBy.map((id) => document.getElementById(id)?.textContent ?? '').join(' '));
    texts.push(named.getAttribute('aria-label') ?? '', named.title);
    return [...new Set(texts.map((text) => text.trim()).filter(Boolean))];
  });
  for (const candidate of candidates) {
    const escaped = candidate.replace(/[\\"]/g, (character) => `\\${character}`);
    for (const found of await page.raw.$$(`::-p-aria([name="${escaped}"])`)) {
      if (await found.evaluate((node, target) => node === target, element))
        return candidate;
    }
  }
  return '';
}

export async function runScript(page, source) {
  await page.raw.evaluate(source);
}

export async function swipe() {
  throw new Unsupported(cannot.swipe);
}
