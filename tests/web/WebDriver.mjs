// The behaviour table's driver in the browser, the same for every engine: the keyboard and the
// mouse as a user's, the page's elements read back, and the messages between the page and the
// program's worker watched, to see when the program has handled what it was sent. The engine is
// the one BROWSER names (engines/: chromium, the default, firefox or webkit); each speaks the part
// of Playwright's browser, contexts and pages that the driver and the tests use, Chromium through
// Playwright itself.

import {Unsupported} from './engines/Unsupported.mjs';

export {Unsupported};

const engineModules = {chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit'};
const engineName = process.env.BROWSER ?? 'chromium';
if (!(engineName in engineModules))
  throw new Error(`BROWSER names no engine of ${Object.keys(engineModules).join(', ')}: ${engineName}`);

// The engine's name, what its automation cannot do (each a reason to skip what needs it), and its
// ways with the clipboard, the accessibility tree and the console.
export const engine = await import(`./engines/${engineModules[engineName]}.mjs`);

// The page's messages with its worker, recorded from the next one on: the page's through the
// workers' postMessage, the worker's by a listener on the worker that the page first sends to.
function watchTheWorker() {
  window.__log = [];
  if (window.__watching)
    return;
  window.__watching = true;
  const post = Worker.prototype.postMessage;
  const listening = new WeakSet();
  Worker.prototype.postMessage = function postMessage(message, ...rest) {
    if (!listening.has(this)) {
      listening.add(this);
      this.addEventListener('message', ({data}) => {
        const entry = {from: 'program', type: data.type, control: data.control, at: performance.now()};
        // What the fields show as the frame comes in.
        if (data.type === 'frame')
          entry.texts = Object.fromEntries([...document.querySelectorAll('input[data-name]')].map((field) => [field.dataset.name, field.value]));
        window.__log.push(entry);
      });
    }
    window.__log.push({from: 'page', type: message.type, control: message.control, at: performance.now()});
    return post.call(this, message, ...rest);
  };
}

const keys = {
  Tab: 'Tab', Space: 'Space', Enter: 'Enter', KeypadEnter: 'NumpadEnter', Escape: 'Escape',
  Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', End: 'End',
};
const modifiers = {Shift: 'Shift', Ctrl: 'Control', Alt: 'Alt'};

export function chord(text) {
  const parts = text.length > 1 ? text.split('+') : [text];
  const key = parts.pop();
  return [...parts.map((part) => modifiers[part]), keys[key] ?? key].join('+');
}

// The test's body, skipped with the reason where it asks the engine for what its automation
// cannot do: test(name, skippingWhatTheEngineCannot(async (t) => ...)).
export function skippingWhatTheEngineCannot(body) {
  return async (t) => {
    try {
      await body(t);
    } catch (error) {
      if (!(error instanceof Unsupported))
        throw error;
      t.skip(error.message);
    }
  };
}

// The tests' desktop window: 800 × 600 CSS pixels, one device pixel each, with a mouse.
export const desktopWindow = {width: 800, height: 600, ratio: 1, mobile: false};

export function launchBrowser() {
  return engine.launch();
}

export class WebDriver {
  constructor(browser, site) {
    this.browser = browser;
    this.site = site;
  }

  // The form's page, once the form shows with its button focused, in a browser whose language is
  // the locale, on the screen (Screens.mjs), the tests' desktop window unless another is given;
  // with navigatorLanguage, the page reads that as the browser's language instead. Where the form
  // does not show, the browser is closed again, and the page's errors reported.
  async open(form, {locale = 'en-US', navigatorLanguage, screen = desktopWindow} = {}) {
    this.context = await this.browser.newContext({locale, ...engine.showing(screen)});
    try {
      await this.context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: new URL(this.site).origin});
      this.page = await this.newPage();
      if (navigatorLanguage !== undefined) {
        await this.page.addInitScript((language) => {
          Object.defineProperty(Navigator.prototype, 'language', {get: () => language, configurable: true});
        }, navigatorLanguage);
      }
      await this.page.goto(new URL(form === 'test' ? 'test-form.html' : 'index.html', this.site).href);
      await this.page.waitForFunction(() => document.querySelector('.form:not([hidden])') &&
        document.activeElement?.dataset.name === 'Button1', null, {timeout: 20000});
      await this.page.evaluate(watchTheWorker);
      await this.settle();
    } catch (error) {
      await this.close().catch((failure) => { error.message += `; ${failure.message}`; });
      throw error;
    }
  }

  // A page with the browser's focus to itself, which it loses to another page brought to the front
  // and gets back with it, as a window does. Its errors and, where the engine reports them, the
  // console's errors and warnings are recorded in errors and console.
  async newPage() {
    const page = await this.context.newPage();
    this.errors = [];
    this.console = [];
    page.on('pageerror', (error) => this.errors.push(error));
    if (!engine.cannot.watchConsole) {
      page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warning')
          this.console.push(`${message.type()}: ${message.text()}`);
      });
    }
    await engine.pageOpened(this.context, page);
    return page;
  }

  async close() {
    await this.context?.close();
    if (this.errors?.length > 0)
      throw new Error(`the page failed: ${this.errors.join('; ')}`);
  }

  control(name) {
    return this.page.locator(`.form:not([hidden]) [data-name="${name}"]`);
  }

  // Once the program has handled every event the page sent it, and the page has drawn the frames
  // it got for them.
  async settle() {
    await this.page.waitForFunction(() => !document.querySelector('.form[aria-busy]'), null, {timeout: 120000});
    await this.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  }

  async press(key) {
    await this.page.keyboard.press(chord(key));
    await this.settle();
  }

  async click(name) {
    await this.control(name).click();
    await this.settle();
  }

  async typeInto(name, text) {
    await this.control(name).click();
    await this.control(name).selectText();
    await this.page.keyboard.press('Delete');
    if (text)
      await this.page.keyboard.type(text);
    await this.settle();
  }

  async pasteInto(name, text) {
    if (text.length > (engine.longestFieldText ?? Infinity))
      throw new Unsupported(`${engine.name}'s text fields hold at most ${engine.longestFieldText} characters`);
    await this.control(name).click();
    await engine.clipboard.write(this.page, text);
    await this.control(name).selectText();
    await this.page.keyboard.press('Control+V');
    await this.settle();
  }

  // Runs the script's text in the page, as a script of the page's own would run.
  async runScript(source) {
    await engine.runScript(this.page, source);
  }

  // A finger drawn down the page at x from one height to another, in steps of the given length, on
  // a screen that takes touches.
  async swipe({x, from, to, step}) {
    const points = [];
    for (let y = from; y <= to; y += step)
      points.push({x, y});
    await engine.swipe(this.context, this.page, points);
  }

  async resize(width, height) {
    await this.page.setViewportSize({width, height});
    await this.settle();
  }

  // Another page takes the browser's focus, and gives it back.
  async leaveAndComeBack() {
    const other = await this.context.newPage();
    await other.bringToFront();
    await this.page.waitForFunction(() => !document.hasFocus());
    await this.page.bringToFront();
    await other.close();
    await this.page.waitForFunction(() => document.hasFocus());
    await this.settle();
  }

  async minimiseAndRestore() {
    await this.leaveAndComeBack();
  }

  async coverAndUncover() {
    await this.page.evaluate(() => {
      const canvas = document.querySelector('.form:not([hidden]) canvas');
      const cover = document.createElement('div');
      const place = canvas.getBoundingClientRect();
      Object.assign(cover.style, {position: 'fixed', left: `${place.left}px`, top: `${place.top}px`,
        width: `${place.width}px`, height: `${place.height}px`, background: '#0000ff'});
      document.body.append(cover);
      return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => { cover.remove(); done(); })));
    });
    await this.settle();
  }

  // The run started by a click; at its first frame the key typed into the field; what the
  // watched fields showed at every frame while the program ran, and whether the program had
  // handled the key by then.
  async runWithInputDuring(button, key, field) {
    await this.page.evaluate(() => { window.__log.length = 0; });
    await this.control(button).click();
    await this.page.waitForFunction(() => window.__log.some((entry) => entry.type === 'frame'), null, {timeout: 60000});
    await this.control(field).press(key);
    await this.settle();
    const log = await this.page.evaluate(() => window.__log);
    // The page's messages and the program's answers, in order: each 'handled' answers the oldest
    // event not answered yet.
    const events = [];
    let answered = 0;
    let written = false; // the run has written its results: what follows comes after it
    const paints = [];
    for (const entry of log) {
      if (entry.from === 'page')
        events.push(entry);
      else if (entry.type === 'handled')
        events[answered++].handled = true;
      else if (entry.type === 'text')
        written = true;
      else if (entry.type === 'frame' && !written)
        paints.push({texts: entry.texts, keyHandled: events.some((event) => event.type === 'text' && event.control === field && event.handled)});
    }
    return {paints, keyHandledAfterTheRun: events.some((event) => event.type === 'text' && event.control === field && event.handled)};
  }

  // Performs the action; if an error box shows, reads it and dismisses it with its OK button.
  async answerErrorBox(action) {
    await action();
    const open = await this.page.evaluate(() => document.getElementById('error-box').open);
    if (!open)
      return {shown: false};
    const box = await this.page.evaluate(() => {
      const dialog = document.getElementById('error-box');
      const described = document.getElementById(dialog.getAttribute('aria-describedby'));
      const labelled = document.getElementById(dialog.getAttribute('aria-labelledby'));
      return {
        shown: true,
        title: document.getElementById('error-title').textContent,
        text: document.getElementById('error-message').textContent,
        errorIcon: dialog.querySelector('img.icon')?.getAttribute('src') === 'error.svg',
        buttons: [...dialog.querySelectorAll('button')].map((button) => button.textContent),
        modal: dialog.matches(':modal') && dialog.getAttribute('role') === 'alertdialog',
        spoken: described.textContent,
        named: labelled.textContent,
      };
    });
    box.copied = await engine.clipboard.copiedBy(this.page, () => this.page.keyboard.press('Control+C'));
    await this.page.locator('#error-ok').click();
    await this.page.waitForFunction(() => !document.getElementById('error-box').open);
    await this.settle();
    return box;
  }

  async window() {
    return this.page.evaluate(() => {
      const form = document.querySelector('.form:not([hidden])');
      const style = getComputedStyle(form);
      const probe = document.createElement('div');
      probe.style.color = 'ButtonFace';
      document.body.append(probe);
      const buttonFace = getComputedStyle(probe).color;
      probe.remove();
      return {
        caption: document.title,
        clientWidth: form.offsetWidth,
        clientHeight: form.offsetHeight,
        font: style.fontFamily.split(',')[0].trim().replace(/"/g, ''),
        fontPixels: parseFloat(style.fontSize),
        backgroundIsButtonFace: style.backgroundColor === buttonFace,
        visible: !form.hidden && document.visibilityState === 'visible',
      };
    });
  }

  async text(name) {
    return this.control(name).inputValue();
  }

  async focused() {
    return this.page.evaluate(() => document.activeElement?.dataset.name ?? '');
  }

  async selection(name) {
    return this.control(name).evaluate((field) => [field.selectionStart, field.selectionEnd]);
  }

  async place(name) {
    return this.control(name).evaluate((element) => {
      let textWidth = 0;
      if (element.tagName === 'LABEL') {
        const range = document.createRange();
        range.selectNodeContents(element);
        textWidth = Math.round(range.getBoundingClientRect().width / (element.getBoundingClientRect().width / element.offsetWidth || 1));
      }
      return {
        left: element.offsetLeft,
        top: element.offsetTop,
        width: element.offsetWidth,
        height: element.offsetHeight,
        text: element.tagName === 'INPUT' ? element.value : element.tagName === 'CANVAS' ? '' : element.textContent,
        takesFocus: element.tabIndex >= 0 && element.tagName !== 'LABEL' && element.tagName !== 'CANVAS',
        textWidth,
      };
    });
  }

  // The drawing area's pixels as 0xFFRRGGBB, with the button face the page paints.
  async picture() {
    return this.page.evaluate(() => {
      const canvas = document.querySelector('.form:not([hidden]) canvas');
      const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const pixels = [];
      for (let i = 0; i < data.length; i += 4)
        pixels.push((0xFF000000 | (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) >>> 0);
      const probe = document.createElement('div');
      probe.style.color = 'ButtonFace';
      document.body.append(probe);
      const [red, green, blue] = getComputedStyle(probe).color.match(/\d+/g).map(Number);
      probe.remove();
      return {width: canvas.width, height: canvas.height, pixels, background: (0xFF000000 | (red << 16) | (green << 8) | blue) >>> 0};
    });
  }

  // The canvas, one pixel a CSS pixel of the drawing area, drawn pixel by pixel when scaled.
  async shownIsTheCanvas() {
    return this.page.evaluate(() => {
      const canvas = document.querySelector('.form:not([hidden]) canvas');
      return canvas.width === canvas.offsetWidth && canvas.height === canvas.offsetHeight &&
        getComputedStyle(canvas).imageRendering === 'pixelated';
    });
  }

  // The name a screen reader gives the control, from the engine's accessibility tree.
  async accessibleName(name) {
    return engine.accessibleName(this.page, `.form:not([hidden]) [data-name="${name}"]`);
  }

  applicationTitle() {
    return 'montecarlo-pi';
  }

  // The separator of numbers in the browser's language, a dot where the browser names a language
  // it cannot write numbers in.
  async decimalSeparator() {
    return this.page.evaluate(() => {
      try {
        const [language] = Intl.NumberFormat.supportedLocalesOf(navigator.language);
        if (language)
          return new Intl.NumberFormat(language).formatToParts(1.5).find((part) => part.type === 'decimal').value;
      } catch {
        // a malformed tag
      }
      return '.';
    });
  }

  // How far a label's width may be from the declared one: the engine lays Wine's Tahoma out
  // otherwise than the desktop the layout was designed on.
  labelWidthTolerance() {
    return engine.labelWidthTolerance;
  }

  // The unit, in CSS pixels, in which the engine reports a box's place and size; 0 where it reports
  // them as they are.
  placePrecision() {
    return engine.placePrecision ?? 0;
  }
}
