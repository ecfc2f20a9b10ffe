// The windows' behaviour that is the same on every windowing system (tests/window/Behaviour.json),
// each row a test, performed in the browser that BROWSER names by the page's driver
// (WebDriver.mjs) against the site served on the address ADDRESS. A row with a step that the
// engine's automation cannot perform is skipped, with the reason.
//   ADDRESS=http://127.0.0.1:8123/ BROWSER=firefox node --test tests/web/behaviour.test.mjs

import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {after, before, test} from 'node:test';

import {WebDriver, launchBrowser, skippingWhatTheEngineCannot} from './WebDriver.mjs';

const table = JSON.parse(readFileSync(new URL('../window/Behaviour.json', import.meta.url)));
const site = process.env.ADDRESS;
assert.ok(site, 'ADDRESS names where the site is served');

// The run's picture: points land in the 201 × 201 square at (50, 0), and the reference circle is
// inscribed in the 200 × 200 square there.
const square = {left: 50, top: 0, pixels: 201};
const circle = {x: 150, y: 100, radius: 100};
// A circle of diameter 200 has some 560 outline pixels; a run of 100 points can hide 100 of them.
const minimumCirclePixels = 400;
const red = 0xFFFF0000 >>> 0;
const black = 0xFF000000 >>> 0;

function examine({width, height, pixels, background}) {
  const contents = {red: 0, redWithinSquare: true, circle: 0, strayBlack: 0, other: 0};
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const pixel = pixels[y * width + x];
      if (pixel === red) {
        ++contents.red;
        contents.redWithinSquare &&= x >= square.left && x < square.left + square.pixels && y >= square.top &&
          y < square.top + square.pixels;
      } else if (pixel === black) {
        const distance = Math.hypot(x + 0.5 - circle.x, y + 0.5 - circle.y);
        ++contents[Math.abs(distance - circle.radius) < 1.5 ? 'circle' : 'strayBlack'];
      } else if (pixel !== background) {
        ++contents.other;
      }
    }
  }
  return contents;
}

// The estimate 4 × count ÷ 100 as the window writes it, worked out in hundredths: up to two
// decimals, trailing zeros dropped.
function estimateOfAHundred(count, separator) {
  const hundredths = 4 * count;
  const fraction = hundredths % 100;
  if (fraction === 0)
    return String(hundredths / 100);
  return `${Math.floor(hundredths / 100)}${separator}${String(fraction).padStart(2, '0').replace(/0$/, '')}`;
}

function repeated(text, length) {
  return text.repeat(Math.ceil(length / text.length)).slice(0, length);
}

// The steps with every string "$name" replaced by its value; in a list, a "$name" whose value is a
// list stands for that list's elements.
function substituted(steps, values) {
  const valueOf = (element) => (typeof element === 'string' && Object.hasOwn(values, element) ? values[element] : undefined);
  if (valueOf(steps) !== undefined)
    return valueOf(steps);
  if (Array.isArray(steps))
    return steps.flatMap((element) => (Array.isArray(valueOf(element)) ? valueOf(element) : [substituted(element, values)]));
  if (typeof steps === 'object' && steps !== null)
    return Object.fromEntries(Object.entries(steps).map(([key, element]) => [key, substituted(element, values)]));
  return steps;
}

// A row's own steps, or its template's with the row's values and the template's defaults.
function stepsOf(row) {
  if (!row.template)
    return row.steps;
  const used = table.templates[row.template];
  const values = Object.fromEntries(Object.entries({...used.defaults, ...row.with}).map(([name, value]) => [`$${name}`, value]));
  return substituted(used.steps, values);
}

function rows() {
  return table.rows.map((row) => ({...row, steps: stepsOf(row)}));
}

// A message too long for the screen is shown by its start and its end around "…"; any other
// message exactly.
function expectShownMessage(shown, message) {
  const ellipsis = shown.indexOf('\u2026');
  if (ellipsis < 0) {
    assert.equal(shown.length, message.length);
    assert.ok(shown === message, shown.slice(0, 200));
    return;
  }
  const flat = (text) => text.replaceAll('\n', '');
  const start = flat(shown.slice(0, ellipsis));
  const end = flat(shown.slice(ellipsis + 1));
  assert.ok(start && end && flat(message).startsWith(start) && flat(message).endsWith(end) &&
    start.length + end.length < flat(message).length, shown.slice(0, 200));
}

class Row {
  constructor(driver) {
    this.driver = driver;
    this.remembered = {};
    this.pasted = {};
  }

  async perform(step) {
    const [[kind, value]] = Object.entries(step);
    const what = JSON.stringify(step).slice(0, 200);
    const driver = this.driver;
    switch (kind) {
    case 'press': return driver.press(value);
    case 'click': return driver.click(value);
    case 'type': return driver.typeInto(value.into, value.text);
    case 'paste':
      this.pasted[value.into] = repeated(value.repeat, value.length);
      return driver.pasteInto(value.into, this.pasted[value.into]);
    case 'resize': return driver.resize(value[0], value[1]);
    case 'leaveAndComeBack': return driver.leaveAndComeBack();
    case 'minimiseAndRestore': return driver.minimiseAndRestore();
    case 'coverAndUncover': return driver.coverAndUncover();
    case 'remember':
      for (const name of value)
        this.remembered[name] = name === 'picture' ? await driver.picture() : await driver.text(name);
      return undefined;
    case 'window': return this.expectWindow(value, what);
    case 'text':
      for (const [field, matcher] of Object.entries(value))
        this.expectText(field, matcher, await driver.text(field), what);
      return undefined;
    case 'focus':
      assert.equal(await driver.focused(), value, what);
      return undefined;
    case 'selection':
      for (const [field, expected] of Object.entries(value)) {
        const [start, end] = await driver.selection(field);
        if (expected === 'none')
          assert.equal(start, end, `${what}: ${field} has text selected`);
        else
          assert.deepEqual([start, end], expected, what);
      }
      return undefined;
    case 'caret':
      for (const [field, caret] of Object.entries(value))
        assert.deepEqual(await driver.selection(field), [caret, caret], what);
      return undefined;
    case 'place': return this.expectPlace(value, what);
    case 'leftOf':
      for (const control of value.controls) {
        const place = await driver.place(control);
        assert.ok(place.left + place.width < (await driver.place(value.of)).left, `${what}: ${control}`);
      }
      return undefined;
    case 'picture': return this.expectPicture(value, what);
    case 'estimateOf': {
      assert.equal(value, 100, 'the estimate is worked out for 100 points');
      const inside = Number(await driver.text('Edit3'));
      assert.ok(Number.isInteger(inside) && inside >= 0 && inside <= value, what);
      assert.equal(await driver.text('Edit4'), estimateOfAHundred(inside, await driver.decimalSeparator()), what);
      return undefined;
    }
    case 'namedBy':
      for (const [field, name] of Object.entries(value))
        assert.equal(await driver.accessibleName(field), name, `${what}: ${field}`);
      return undefined;
    case 'errorBox': return this.expectErrorBox(value, what);
    case 'noErrorBox': {
      const box = await driver.answerErrorBox(() => this.perform(value.when));
      assert.equal(box.shown, false, what);
      return undefined;
    }
    case 'runWithInputDuring': return this.runWithInputDuring(value, what);
    default: throw new Error(`no such step: ${kind}`);
    }
  }

  async expectWindow(expected, what) {
    const window = await this.driver.window();
    if ('caption' in expected)
      assert.equal(window.caption, expected.caption, what);
    if ('clientSize' in expected)
      assert.deepEqual([window.clientWidth, window.clientHeight], expected.clientSize, what);
    if ('font' in expected)
      assert.equal(window.font, expected.font, what);
    if ('fontPixels' in expected)
      assert.equal(window.fontPixels, expected.fontPixels, what);
    if (expected.background === 'buttonFace')
      assert.ok(window.backgroundIsButtonFace, what);
    if ('visible' in expected)
      assert.equal(window.visible, expected.visible, what);
  }

  expectText(field, matcher, actual, what) {
    const where = `${what}: ${field} is ${JSON.stringify(actual.slice(0, 200))}`;
    if (typeof matcher === 'string')
      assert.ok(actual === matcher, where);
    else if (matcher.notEmpty)
      assert.ok(actual.length > 0, where);
    else if (matcher.remembered)
      assert.ok(actual === this.remembered[field], where);
    else if ('contains' in matcher)
      assert.ok(actual.includes(matcher.contains), where);
    else if ('atLeast' in matcher)
      assert.ok(Number(actual) >= matcher.atLeast, where);
    else if (matcher.pasted)
      assert.ok(actual.length === this.pasted[field].length && actual === this.pasted[field], where);
    else
      throw new Error(`no such text matcher: ${JSON.stringify(matcher)}`);
  }

  async expectPlace(expected, what) {
    const place = await this.driver.place(expected.control);
    const [left, top, width, height] = expected.bounds;
    assert.equal(place.left, left, what);
    assert.equal(place.top, top, what);
    assert.equal(place.height, height, what);
    if (width !== null) {
      const tolerance = expected.label ? this.driver.labelWidthTolerance() : 0;
      assert.ok(Math.abs(place.width - width) <= tolerance, `${what}: ${place.width} wide`);
    }
    if (expected.label) {
      assert.equal(place.width, place.textWidth, `${what}: as wide as its text`);
      assert.equal(place.takesFocus, false, what);
    }
    if ('text' in expected)
      assert.equal(place.text, expected.text, what);
  }

  async expectPicture(expected, what) {
    const picture = await this.driver.picture();
    const contents = examine(picture);
    if (expected === 'blank') {
      assert.equal(contents.red + contents.circle + contents.strayBlack + contents.other, 0, `${what}: ${JSON.stringify(contents)}`);
      return;
    }
    const where = `${what}: ${JSON.stringify(contents)}`;
    if (Array.isArray(expected.red))
      assert.ok(contents.red >= expected.red[0] && contents.red <= expected.red[1], where);
    else if ('red' in expected)
      assert.equal(contents.red, expected.red, where);
    if (expected.redWithinSquare)
      assert.ok(contents.redWithinSquare, where);
    if ('circle' in expected)
      assert.ok(expected.circle ? contents.circle >= minimumCirclePixels : contents.circle === 0, where);
    if ('strayBlack' in expected)
      assert.equal(contents.strayBlack, expected.strayBlack, where);
    if ('other' in expected)
      assert.equal(contents.other, expected.other, where);
    const same = () => JSON.stringify(picture.pixels) === JSON.stringify(this.remembered.picture.pixels);
    if (expected.sameAs)
      assert.ok(same(), `${what}: the picture changed`);
    if (expected.differentFrom)
      assert.ok(!same(), `${what}: the picture stayed`);
    if (expected.shownIsTheCanvas)
      assert.ok(await this.driver.shownIsTheCanvas(), what);
  }

  async expectErrorBox(expected, what) {
    const message = expected.quoting ? `'${this.pasted[expected.quoting]}' is not a valid integer value.` : expected.text;
    const box = await this.driver.answerErrorBox(() => this.perform(expected.when));
    assert.ok(box.shown, `${what}: no error box`);
    expectShownMessage(box.text, message);
    assert.equal(box.title, this.driver.applicationTitle(), what);
    assert.equal(box.named, this.driver.applicationTitle(), `${what}: the dialog is named by its title`);
    assert.ok(box.errorIcon, what);
    assert.deepEqual(box.buttons, ['OK'], what);
    assert.ok(box.modal, what);
    // Where the box itself shows only part of a long message, it is whole where it is copied or
    // read out; a message that fits is so too.
    assert.ok(box.copied.includes(message), `${what}: copied ${box.copied.slice(0, 200)}`);
    assert.ok(box.spoken === message, `${what}: read out ${box.spoken.slice(0, 200)}`);
  }

  // At every frame while the program runs, the watched fields show what they showed before. The
  // page takes the key typed into the field at once, as it stays live; the program, whose copy of
  // the field's text is what the row's text for that field speaks of, handles it only once the
  // run is over.
  async runWithInputDuring(run, what) {
    const {paints, keyHandledAfterTheRun} = await this.driver.runWithInputDuring('Button1', run.key, run.into);
    assert.ok(paints.length >= run.paintsAtLeast, `${what}: ${paints.length} frames during the run`);
    for (const paint of paints) {
      assert.equal(paint.keyHandled, false, `${what}: the key was handled during the run`);
      for (const [field, matcher] of Object.entries(run.atEveryPaint)) {
        if (field !== run.into)
          this.expectText(field, matcher, paint.texts[field], what);
      }
    }
    assert.ok(keyHandledAfterTheRun, what);
  }
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

for (const row of rows()) {
  test(row.name, skippingWhatTheEngineCannot(async () => {
    const driver = new WebDriver(browser, site);
    await driver.open(row.form);
    try {
      const performed = new Row(driver);
      for (const step of row.steps)
        await performed.perform(step);
    } finally {
      await driver.close();
    }
  }));
}
