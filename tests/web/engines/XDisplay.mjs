// The X display that RunInBrowser.sh gives Firefox and WebKitGTK, with openbox managing its
// windows: the keyboard's own input (xdotool, through the XTEST extension, as a real keyboard's),
// the windows' activation, and the clipboard (xclip), which the browsers share with every other
// program on the display.

import {execFile, spawn} from 'node:child_process';
import {promisify} from 'node:util';

import {parseChord, xChord} from './Keys.mjs';

const run = promisify(execFile);

async function xdotool(...args) {
  return (await run('xdotool', args)).stdout.trim();
}

// Types the chord on the display's keyboard into the active window, and waits until the page has
// had the key up of each of its keys, as the keys a user types reach the page in their own time.
// The page is one of Playwright's or an engine's page that speaks the same (evaluate,
// waitForFunction).
export async function typeChord(page, chord) {
  const parsed = parseChord(chord);
  const before = await page.evaluate(() => {
    if (window.__keysUp === undefined) {
      window.__keysUp = 0;
      addEventListener('keyup', () => { ++window.__keysUp; }, true);
    }
    return window.__keysUp;
  });
  await xdotool('key', '--clearmodifiers', xChord(parsed));
  await page.waitForFunction((count) => window.__keysUp >= count, before + parsed.modifiers.length + 1, {timeout: 20000});
}

export async function activeWindow() {
  return xdotool('getactivewindow');
}

// The windows shown of the class, or of the process with that number.
export async function visibleWindows(windowClass, pid) {
  try {
    const [option, value] = pid === undefined ? ['--class', windowClass] : ['--pid', String(pid)];
    return (await xdotool('search', '--onlyvisible', option, value)).split('\n').filter(Boolean);
  } catch {
    return []; // xdotool's status when it finds none
  }
}

// The window of the class that shows after the given ones, once it shows.
export async function newWindow(windowClass, before, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const added = (await visibleWindows(windowClass)).filter((window) => !before.includes(window));
    if (added.length > 0)
      return added[0];
    if (Date.now() > deadline)
      throw new Error(`no new ${windowClass} window showed`);
    await new Promise((next) => setTimeout(next, 20));
  }
}

// The window made the active one by the window manager, with the keyboard's focus.
export async function activate(window) {
  await xdotool('windowactivate', '--sync', window);
}

async function readClipboard() {
  try {
    return (await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'UTF8_STRING'], {maxBuffer: 64 << 20})).stdout;
  } catch {
    return null; // no program holds the clipboard, for now
  }
}

// The clipboard holds the text, served by xclip until another program takes it.
export async function writeClipboard(text) {
  const xclip = spawn('xclip', ['-selection', 'clipboard', '-i'], {stdio: ['pipe', 'ignore', 'ignore']});
  const exited = new Promise((done, fail) => {
    xclip.on('error', fail);
    xclip.on('exit', (status) => (status === 0 ? done() : fail(new Error(`xclip exited with ${status}`))));
  });
  xclip.stdin.end(text);
  // xclip owns the selection before its first process exits, leaving another to serve it.
  await exited;
}

// What the action copies: the clipboard is first given a text of its own, and what the action puts
// there in its place is read once it is there.
export async function copiedBy(action, timeout = 20000) {
  const placeholder = `nothing copied ${process.pid} ${Date.now()}`;
  await writeClipboard(placeholder);
  await action();
  const deadline = Date.now() + timeout;
  for (;;) {
    const text = await readClipboard();
    if (text !== null && text !== placeholder)
      return text;
    if (Date.now() > deadline)
      throw new Error('nothing was copied');
    await new Promise((next) => setTimeout(next, 20));
  }
}

// The clipboard of the pages shown on the display, as the driver uses it.
export const clipboard = {
  write: (page, text) => writeClipboard(text),
  copiedBy: (page, action) => copiedBy(action),
};
