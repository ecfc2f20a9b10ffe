// Debian's WebKitGTK: its MiniBrowser driven through WebKitWebDriver, WebDriver classic, by
// Selenium, shown on the X display that RunInBrowser.sh gives it. Its browser, contexts and pages
// speak the part of Playwright's that the tests use, so that one driver serves every engine. Each
// context is a MiniBrowser of its own (WebKitWebDriver keeps one session at a time), with its own
// language, which WebKitGTK takes from the system locale; each page one of its windows.

import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {existsSync, readdirSync} from 'node:fs';
import {writeFile} from 'node:fs/promises';
import {createServer} from 'node:net';

import {Builder, By} from 'selenium-webdriver';

import {Keyboard} from './Keyboard.mjs';
import {webDriverKey} from './Keys.mjs';
import {Locator} from './Locator.mjs';
import {Unsupported} from './Unsupported.mjs';
import * as display from './XDisplay.mjs';

export const name = 'WebKitGTK';

const withoutBiDi = 'WebKitWebDriver speaks WebDriver classic alone, not WebDriver BiDi';
export const cannot = {
  runScriptsBeforeThePage: `${withoutBiDi}: it runs no script before the page's own`,
  watchRequests: `${withoutBiDi}: it reports no request`,
  watchConsole: `${withoutBiDi}: it passes no console message on`,
  showAFractionalRatio: 'WebKitGTK shows a whole number of device pixels for each CSS pixel (GTK\'s scale)',
  swipe: 'WebKitWebDriver touches as its mouse clicks, and the X display\'s input has no touch screen',
};

// WebKitGTK gives each of Wine's Tahoma's glyphs its hinted advance, a whole pixel: a label comes
// out up to 5 px wider than the desktop the layout was designed on made it.
export const labelWidthTolerance = 5;

// WebKit's text fields keep the first 524 288 characters of a longer text.
export const longestFieldText = 524288;

function miniBrowser() {
  if (process.env.MINIBROWSER)
    return process.env.MINIBROWSER;
  for (const folder of readdirSync('/usr/lib').filter((entry) => entry.includes('-linux-'))) {
    for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0']) {
      const path = `/usr/lib/${folder}/${api}/MiniBrowser`;
      if (existsSync(path))
        return path;
    }
  }
  throw new Error('no MiniBrowser of WebKitGTK (Debian\'s libwebkit2gtk-4.1-0 brings it)');
}

// The environment of a MiniBrowser whose system locale is the language's: "en-US" runs it in
// en_US.UTF-8, and "C" in C.UTF-8, in which WebKitGTK reports the language "C". The locales come
// from LOCPATH where the tests compiled their own. GTK's scale, a whole number, gives the device
// pixels of each of its pixels, and so of each CSS pixel of a page at the default zoom.
function environment(language, scale = 1) {
  const variables = Object.fromEntries(Object.entries(process.env).filter(([variable]) =>
    variable !== 'LANGUAGE' && !variable.startsWith('LC_')));
  variables.LANG = language === 'C' ? 'C.UTF-8' : `${language.replace('-', '_')}.UTF-8`;
  variables.GDK_SCALE = String(scale);
  return variables;
}

async function freePort() {
  const server = createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const {port} = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// The WebKitWebDrivers running, ended with the tests however these end.
const services = new Set();
process.on('exit', () => {
  for (const service of services)
    service.kill();
});

// WebKitWebDriver on a free port, once it answers, starting its MiniBrowsers in its own
// environment.
async function startWebDriver(language, scale) {
  for (let attempt = 0; ; ++attempt) {
    const port = await freePort();
    const service = spawn(process.env.WEBKITWEBDRIVER ?? 'WebKitWebDriver', [`--port=${port}`],
      {stdio: ['ignore', 'ignore', 'inherit'], env: environment(language, scale)});
    services.add(service);
    const exited = once(service, 'exit').then(() => services.delete(service));
    const address = `http://127.0.0.1:${port}`;
    for (;;) {
      const answered = await fetch(`${address}/status`).then((response) => response.ok, () => false);
      if (answered)
        return {service, address};
      const gone = await Promise.race([exited.then(() => true), new Promise((next) => setTimeout(() => next(false), 20))]);
      if (gone)
        break;
    }
    // Another program took the port first.
    if (attempt === 5)
      throw new Error('WebKitWebDriver did not start');
  }
}

// WebDriver's key values through WebKitWebDriver, but for what it does not send as a keyboard
// does: the keypad's Enter arrives as the main Enter, and Ctrl+C copies nothing. Those are typed
// on the display's keyboard.
class KeyboardOfWebKit extends Keyboard {
  constructor(page) {
    super(page, new Set(['NumpadEnter', 'Control+C']));
  }

  async down(key) {
    await this.page.select();
    await this.page.driver.actions().keyDown(webDriverKey(key)).perform();
  }

  async up(key) {
    await this.page.select();
    await this.page.driver.actions().keyUp(webDriverKey(key)).perform();
  }

  async type(text) {
    await this.page.select();
    await this.page.driver.actions().sendKeys(text).perform();
  }
}

function functionCall(action) {
  return typeof action === 'function' ? `return (${action}).apply(null, arguments);` : `return (${action});`;
}

class ElementOfWebKit extends Locator {
  async element() {
    await this.page.select();
    return this.page.driver.findElement(By.css(this.selector));
  }

  async evaluate(action, argument) {
    const element = await this.element();
    return this.page.driver.executeScript(functionCall(action), element, argument);
  }
}

// The page's errors, recorded by the page from its load on, since WebKitWebDriver reports none.
function recordErrors() {
  window.__pageErrors = [];
  addEventListener('error', (event) => window.__pageErrors.push(String(event.message)));
  addEventListener('unhandledrejection', (event) => window.__pageErrors.push(String(event.reason)));
}

class Page {
  constructor(context, handle, window) {
    this.context = context;
    this.driver = context.driver;
    this.handle = handle;
    this.window = window;
    this.keyboard = new KeyboardOfWebKit(this);
    this.errorListeners = [];
    // The mouse of WebDriver's actions: its place, in CSS pixels of the page, where its wheel turns.
    let at = {x: 0, y: 0};
    this.mouse = {
      move: async (x, y) => {
        await this.select();
        await this.driver.actions().move({x: Math.round(x), y: Math.round(y)}).perform();
        at = {x: Math.round(x), y: Math.round(y)};
      },
      wheel: async (deltaX, deltaY) => {
        await this.select();
        await this.driver.actions().scroll(at.x, at.y, Math.round(deltaX), Math.round(deltaY)).perform();
      },
    };
  }

  // The session's commands go to this page's window.
  async select() {
    if (this.context.current !== this.handle) {
      await this.driver.switchTo().window(this.handle);
      this.context.current = this.handle;
    }
  }

  locator(selector) {
    return new ElementOfWebKit(this, selector);
  }

  async evaluate(action, argument) {
    await this.select();
    const call = functionCall(action);
    return argument === undefined ? this.driver.executeScript(call) : this.driver.executeScript(call, argument);
  }

  // Polled in the page, which WebDriver's execution of a script waits for.
  waitForFunction(predicate, argument, {timeout = 30000} = {}) {
    return this.evaluate(`new Promise((done, fail) => {
      const predicate = ${predicate};
      const argument = ${JSON.stringify(argument ?? null)};
      const deadline = performance.now() + ${timeout};
      const check = async () => {
        try {
          const value = await predicate(argument);
          if (value)
            done(true);
          else if (performance.now() > deadline)
            fail(new Error(${JSON.stringify(`${timeout} ms passed waiting for ${predicate}`)}));
          else
            setTimeout(check, 10);
        } catch (error) {
          fail(error);
        }
      };
      check();
    })`);
  }

  addInitScript() {
    throw new Unsupported(cannot.runScriptsBeforeThePage);
  }

  async goto(url) {
    await this.reportErrors();
    await this.select();
    await this.driver.get(url);
    await this.evaluate(recordErrors);
  }

  async reload() {
    await this.reportErrors();
    await this.select();
    await this.driver.navigate().refresh();
    await this.evaluate(recordErrors);
  }

  async title() {
    await this.select();
    return this.driver.getTitle();
  }

  async bringToFront() {
    await this.select();
    await display.activate(this.window);
  }

  // The window is the page's size and its tool bar's. It is never narrower than its tool bar.
  async setViewportSize({width, height}) {
    const [innerWidth, innerHeight, outerWidth, outerHeight] =
      await this.evaluate(() => [innerWidth, innerHeight, outerWidth, outerHeight]);
    const wanted = {width: width + outerWidth - innerWidth, height: height + outerHeight - innerHeight};
    const made = await this.driver.manage().window().setRect(wanted);
    if (made.width > wanted.width || made.height > wanted.height) {
      throw new Unsupported(`MiniBrowser's window is never smaller than ${made.width - outerWidth + innerWidth} × ` +
        `${made.height - outerHeight + innerHeight} px around a page, for its tool bar`);
    }
    await this.waitForFunction(([pageWidth, pageHeight]) => innerWidth === pageWidth && innerHeight === pageHeight, [width, height]);
    this.size = {width, height};
  }

  viewportSize() {
    return this.size;
  }

  async screenshot({path} = {}) {
    await this.select();
    const picture = Buffer.from(await this.driver.takeScreenshot(), 'base64');
    if (path)
      await writeFile(path, picture);
    return picture;
  }

  async reportErrors() {
    const errors = await this.evaluate(() => window.__pageErrors ?? []).catch(() => []);
    for (const error of errors)
      for (const listener of this.errorListeners)
        listener(new Error(error));
  }

  async close() {
    await this.reportErrors();
    await this.select();
    await this.driver.close();
    this.context.current = null;
    this.context.pages.delete(this);
  }

  on(event, listener) {
    switch (event) {
    case 'pageerror':
      this.errorListeners.push(listener);
      break;
    case 'dialog':
      // WebKitWebDriver dismisses an alert and fails the next command with it.
      break;
    case 'console':
      throw new Unsupported(cannot.watchConsole);
    default:
      throw new Error(`no such event of a page here: ${event}`);
    }
  }
}

class Context {
  constructor(driver, service, viewport) {
    this.driver = driver;
    this.service = service;
    this.viewport = viewport;
    this.pages = new Set();
    this.current = null;
    this.firstWindow = null;
  }

  static async start({viewport = {width: 1280, height: 720}, locale = 'en-US', deviceScaleFactor = 1, ...others} = {}) {
    if (Object.keys(others).length > 0)
      throw new Unsupported(`MiniBrowser's contexts here take no ${Object.keys(others).join(', ')}`);
    if (!Number.isInteger(deviceScaleFactor))
      throw new Unsupported(`${cannot.showAFractionalRatio}: none of ${deviceScaleFactor}`);
    const before = await display.visibleWindows('MiniBrowser');
    const service = await startWebDriver(locale, deviceScaleFactor);
    const driver = await new Builder().usingServer(service.address).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: miniBrowser(), args: ['--automation']},
    }).build();
    await driver.manage().setTimeouts({script: 600000, pageLoad: 120000});
    const context = new Context(driver, service, viewport);
    context.firstWindow = {handle: await driver.getWindowHandle(), window: await display.newWindow('MiniBrowser', before)};
    return context;
  }

  // The first page is the window the session starts with; every other a window of its own.
  async newPage() {
    let {handle, window} = this.firstWindow ?? {};
    this.firstWindow = null;
    if (!handle) {
      const before = await display.visibleWindows('MiniBrowser');
      await this.driver.switchTo().newWindow('window');
      handle = await this.driver.getWindowHandle();
      window = await display.newWindow('MiniBrowser', before);
    }
    const page = new Page(this, handle, window);
    this.pages.add(page);
    await page.setViewportSize(this.viewport);
    return page;
  }

  // The clipboard is the display's, open to every page.
  async grantPermissions() {}

  on(event) {
    if (event === 'request')
      throw new Unsupported(cannot.watchRequests);
    throw new Error(`no such event of a context here: ${event}`);
  }

  async close() {
    for (const page of this.pages)
      await page.reportErrors();
    this.browser?.contexts.delete(this);
    await this.driver.quit();
    const exited = once(this.service.service, 'exit');
    this.service.service.kill();
    await exited;
  }
}

class Browser {
  constructor() {
    this.contexts = new Set();
  }

  async newContext(options) {
    const context = await Context.start(options);
    context.browser = this;
    this.contexts.add(context);
    return context;
  }

  async close() {
    for (const context of [...this.contexts])
      await context.close();
  }
}

export async function launch() {
  return new Browser();
}

// A browser's context showing pages on the screen: a MiniBrowser window of the screen's size in
// CSS pixels, at GTK's scale of its device pixels per CSS pixel. It is WebKitGTK's desktop browser
// whatever the screen, with a mouse and no touch screen.
export function showing({width, height, ratio}) {
  return {viewport: {width, height}, deviceScaleFactor: ratio};
}

export async function pageOpened(context, page) {
  await page.bringToFront();
}

// The clipboard is the display's.
export {clipboard} from './XDisplay.mjs';

export async function accessibleName(page, selector) {
  return (await page.locator(selector).element()).getAccessibleName();
}

// What WebKit's console shows of its own as the page loads in a MiniBrowser of its own, which
// writes its console out (to its standard error) and ends once the page has loaded: its errors and
// warnings about the page's markup, styles, policy and requests. Not the page's scripts' errors,
// which the pages of a session record: ending at the load cuts the page's fetches short, and fails
// them.
export async function consoleOfALoad(url, language = 'en-US') {
  const browser = spawn(miniBrowser(), ['--enable-write-console-messages-to-stdout=true', '--exit-after-load', url],
    {stdio: ['ignore', 'pipe', 'pipe'], env: environment(language)});
  let output = '';
  browser.stdout.on('data', (data) => { output += data; });
  browser.stderr.on('data', (data) => { output += data; });
  const [status] = await once(browser, 'close');
  if (status !== 0)
    throw new Error(`MiniBrowser ended with ${status}`);
  return output.split('\n').filter((line) => /^CONSOLE (?!JS ).*\b(ERROR|WARN)/.test(line));
}

// The script's text as the body of a function, WebDriver's way of running a script.
export async function runScript(page, source) {
  await page.select();
  await page.driver.executeScript(source);
}

export async function swipe() {
  throw new Unsupported(cannot.swipe);
}
