// The main window for a screen reader and the keyboard: a run's results announced once it ends,
// the drawing area named, the page read in the order of its layout, the focus kept in the error
// box while it is open, a focus ring on every field, and axe-core's checks of the WCAG 2.x A and AA
// rules after a run and with the error box open.
//   ADDRESS=http://127.0.0.1:8123/ node --test tests/web/accessibility.test.mjs

import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {after, before, test} from 'node:test';

import {WebDriver, launchBrowser, skippingWhatTheEngineCannot} from './WebDriver.mjs';
import {inPage, openOn, screens, screenshot} from './Screens.mjs';

const site = process.env.ADDRESS;
assert.ok(site, 'ADDRESS names where the site is served');
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function opened() {
  const driver = new WebDriver(browser, site);
  await driver.open('main');
  return driver;
}

// The page's live region for what a run wrote, with a count of its changes from now on.
function watchTheAnnouncements(driver) {
  return inPage(driver, () => {
    const region = document.querySelector('.form:not([hidden]) [aria-live], .form:not([hidden]) [role="status"]');
    if (!region)
      return null;
    window.__announcements = 0;
    new MutationObserver(() => { ++window.__announcements; }).observe(region, {childList: true, subtree: true, characterData: true});
    return {polite: region.getAttribute('aria-live') ?? (region.getAttribute('role') === 'status' ? 'polite' : ''), text: region.textContent};
  });
}

function announced(driver) {
  return inPage(driver, () => {
    const region = document.querySelector('.form:not([hidden]) [aria-live], .form:not([hidden]) [role="status"]');
    return {changes: window.__announcements, lines: region.innerText.split('\n').map((line) => line.trim()).filter(Boolean)};
  });
}

test('a run\'s two results are announced with their labels once it ends, at every run', async () => {
  const driver = await opened();
  try {
    const region = await watchTheAnnouncements(driver);
    assert.ok(region, 'no live region');
    assert.equal(region.polite, 'polite');
    assert.equal(region.text, '');
    for (let run = 1; run <= 2; ++run) {
      const before = (await announced(driver)).changes;
      await driver.click('Button1');
      const after = await announced(driver);
      assert.ok(after.changes > before, `run ${run} announced nothing`);
      assert.deepEqual(after.lines, [`У колі: ${await driver.text('Edit3')}`, `Число Пі: ${await driver.text('Edit4')}`]);
    }
    // A run that fails before it writes a result announces nothing; its error box speaks for itself.
    await driver.typeInto('Edit1', 'abc');
    const before = await announced(driver);
    const box = await driver.answerErrorBox(() => driver.click('Button1'));
    assert.ok(box.shown);
    assert.deepEqual(await announced(driver), before);
  } finally {
    await driver.close();
  }
});

test('the drawing area is a picture named in Ukrainian', async () => {
  const driver = await opened();
  try {
    assert.equal(await driver.accessibleName('PaintBox1'), 'Область малювання');
    assert.equal(await driver.control('PaintBox1').getAttribute('role'), 'img');
  } finally {
    await driver.close();
  }
});

test('the page reads in the order of the window\'s layout, each field after its label', async () => {
  const driver = await opened();
  try {
    const order = await inPage(driver, () => [...document.querySelectorAll('.form:not([hidden]) [data-name]')]
      .filter((element) => !element.closest('[aria-hidden="true"]')).map((element) => element.dataset.name));
    assert.deepEqual(order, ['PaintBox1', 'Label1', 'Edit1', 'Label2', 'Edit2', 'Label3', 'Edit3', 'Label5', 'Label4', 'Edit4', 'Button1']);
  } finally {
    await driver.close();
  }
});

// What the user does while the error box is open; the focus stays on its OK, and Enter closes it.
const inTheErrorBox = [
  {name: 'Tab', act: (driver) => driver.press('Tab')},
  {name: 'Shift+Tab', act: (driver) => driver.press('Shift+Tab')},
  {name: 'Tab three times', act: async (driver) => { for (let i = 0; i < 3; ++i) await driver.press('Tab'); }},
  {name: 'a click on its message', act: (driver) => driver.page.locator('#error-message').click()},
];

for (const row of inTheErrorBox) {
  test(`${row.name} in the error box keeps the focus on its OK, and Enter closes it`, async () => {
    const driver = await opened();
    try {
      await driver.typeInto('Edit2', '0');
      await driver.click('Button1');
      await driver.page.waitForFunction(() => document.getElementById('error-box').open);
      await row.act(driver);
      assert.equal(await inPage(driver, () => document.activeElement?.id), 'error-ok');
      await driver.page.keyboard.press('Enter');
      await driver.page.waitForFunction(() => !document.getElementById('error-box').open, null, {timeout: 10000});
      await driver.settle();
      assert.equal(await driver.focused(), 'Button1');
    } finally {
      await driver.close();
    }
  });
}

// The WCAG's contrast ratio of two colours 0xRRGGBB.
function contrast(one, other) {
  const luminance = (colour) => {
    const [red, green, blue] = [16, 8, 0].map((shift) => {
      const value = ((colour >> shift) & 0xFF) / 255;
      return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
  };
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// Each field reached with Tab from the button: a ring of at least 3 : 1 contrast with what was
// there before shows all round it, within 3 CSS pixels of its edges.
const ringReach = 3;
for (const [field, tabs] of [['Edit1', 1], ['Edit2', 2], ['Edit3', 3], ['Edit4', 4]]) {
  test(`${field} shows a focus ring when it has the focus`, async () => {
    const driver = await opened();
    try {
      const box = await inPage(driver, ([name, reach]) => {
        const place = document.querySelector(`.form:not([hidden]) [data-name="${name}"]`).getBoundingClientRect();
        return {left: Math.round(place.left * devicePixelRatio), top: Math.round(place.top * devicePixelRatio),
          right: Math.round(place.right * devicePixelRatio), bottom: Math.round(place.bottom * devicePixelRatio),
          ring: Math.round(reach * devicePixelRatio)};
      }, [field, ringReach]);
      const unfocused = await screenshot(driver);
      for (let i = 0; i < tabs; ++i)
        await driver.press('Tab');
      assert.equal(await driver.focused(), field);
      const focused = await screenshot(driver);
      const ringAt = (x, y) => {
        const i = y * focused.width + x;
        return contrast(focused.pixels[i], unfocused.pixels[i]) >= 3;
      };
      const around = (from, to, across) => {
        let ringed = 0;
        for (let along = from; along < to; ++along)
          ringed += across(along) ? 1 : 0;
        return ringed / (to - from);
      };
      const band = [...Array(box.ring).keys()].map((step) => step + 1);
      const sides = {
        top: around(box.left, box.right, (x) => band.some((step) => ringAt(x, box.top - step))),
        bottom: around(box.left, box.right, (x) => band.some((step) => ringAt(x, box.bottom - 1 + step))),
        left: around(box.top, box.bottom, (y) => band.some((step) => ringAt(box.left - step, y))),
        right: around(box.top, box.bottom, (y) => band.some((step) => ringAt(box.right - 1 + step, y))),
      };
      for (const [side, ringed] of Object.entries(sides))
        assert.ok(ringed >= 0.9, `${field}'s ${side}: ${Math.round(ringed * 100)} % ringed`);
    } finally {
      await driver.close();
    }
  });
}

// axe-core in the page, its WCAG 2.0, 2.1 and 2.2 rules of levels A and AA: the violations found.
async function axeViolations(driver) {
  await driver.runScript(axeSource);
  const violations = await inPage(driver, () => window.axe.run(document, {
    runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa']},
    resultTypes: ['violations'],
  }).then((results) => results.violations.map(({id, help, nodes}) => ({id, help, nodes: nodes.map(({target}) => target.join(' '))}))));
  return violations;
}

const checkedByAxe = [
  {name: 'after a run', open: opened, act: (driver) => driver.click('Button1')},
  {name: 'with the error box open', open: opened, act: async (driver) => {
    await driver.typeInto('Edit1', 'abc');
    await driver.click('Button1');
    await driver.page.waitForFunction(() => document.getElementById('error-box').open);
  }},
  {name: 'on an iPhone SE after a run', screen: screens['iPhone SE upright'], act: (driver) => driver.click('Button1')},
  {name: 'on an iPad after a run', screen: screens['iPad upright'], act: (driver) => driver.click('Button1')},
];

for (const row of checkedByAxe) {
  test(`axe-core finds no violation of the WCAG A and AA rules ${row.name}`, skippingWhatTheEngineCannot(async () => {
    const driver = row.screen ? await openOn(browser, site, row.screen) : await row.open();
    try {
      await row.act(driver);
      assert.deepEqual(await axeViolations(driver), []);
    } finally {
      await driver.close();
    }
  }));
}
