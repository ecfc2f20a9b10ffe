// The page as the program's windowing system. The program runs in a worker of its own (worker.js),
// as a desktop program runs on its interface thread; it tells the page what to build and show,
// and the page builds real elements, handles the keyboard and the focus among them as the classic
// desktop does, and tells the program of the user's clicks and of the fields' texts. A click's
// handler runs in the worker to its end while the page stays live: what the user does meanwhile
// waits in the worker's queue, and the program handles it afterwards, in order. Every text from
// the program reaches the page as text, never as markup.

const script = document.currentScript ?? document.querySelector('script[data-program]');
const programName = script.dataset.program;
const desktopElement = document.getElementById('desktop');
const errorBox = document.getElementById('error-box');
const errorTitle = document.getElementById('error-title');
const errorMessage = document.getElementById('error-message');
const errorWhole = document.getElementById('error-whole');
const errorOk = document.getElementById('error-ok');

const forms = new Map(); // the program's forms by their ids
const worker = new Worker('worker.js');
let unhandled = 0; // events sent to the program that it has not handled yet

// ---- The desktop's settings -------------------------------------------------------------------

// The decimal separator of the browser's language, the user's locale, as a desktop takes it from
// that. A browser may name a language that no number format knows: "C" (WebKitGTK in C.UTF-8),
// "", or a tag that is not one ("en_US"), which Intl refuses; numbers are then written with ".".
function decimalSeparator() {
  let language;
  try {
    [language] = Intl.NumberFormat.supportedLocalesOf(navigator.language);
  } catch {
    // no language tag at all
  }
  const decimal = language && new Intl.NumberFormat(language).formatToParts(1.5).find((part) => part.type === 'decimal');
  return (decimal ? decimal.value : '.').charCodeAt(0);
}

// A CSS colour as the number 0xRRGGBB, as the page draws it.
function colourNumber(cssColour) {
  const probe = document.createElement('div');
  probe.style.color = cssColour;
  document.body.append(probe);
  const [red, green, blue] = getComputedStyle(probe).color.match(/\d+/g).map(Number);
  probe.remove();
  return (red << 16) | (green << 8) | blue;
}

// The font's vertical metrics from its OS/2 table, with which the desktop the layouts are designed
// on measures text: its units per em (head table) and its Windows ascent and descent.
function fontMetrics(font) {
  const data = new DataView(font);
  const tables = data.getUint16(4);
  const offsets = {};
  for (let i = 0; i < tables; ++i) {
    const record = 12 + 16 * i;
    const tag = String.fromCharCode(...new Uint8Array(font, record, 4));
    offsets[tag] = data.getUint32(record + 8);
  }
  return {
    unitsPerEm: data.getUint16(offsets.head + 18),
    winAscent: data.getUint16(offsets['OS/2'] + 74),
    winDescent: data.getUint16(offsets['OS/2'] + 76),
  };
}

async function desktopSettings() {
  const font = await (await fetch('fonts/tahoma.ttf')).arrayBuffer();
  const face = new FontFace('Tahoma', font);
  document.fonts.add(face);
  await face.load();
  return {
    decimalSeparator: decimalSeparator(),
    buttonFace: colourNumber('ButtonFace'),
    windowText: colourNumber('WindowText'),
    ...fontMetrics(font),
  };
}

// ---- Talking to the program --------------------------------------------------------------------

function send(event) {
  ++unhandled;
  for (const form of forms.values())
    form.element.setAttribute('aria-busy', 'true');
  worker.postMessage(event);
}

function handled() {
  if (--unhandled > 0)
    return;
  for (const form of forms.values())
    form.element.removeAttribute('aria-busy');
}

const fromProgram = {
  form({form, caption}) {
    const element = document.createElement('div');
    element.className = 'form';
    element.hidden = true;
    element.dataset.form = form;
    desktopElement.append(element);
    forms.set(form, {element, caption, controls: new Map(), tabStops: [], frames: new Map(), lastFocus: null});
    element.addEventListener('keydown', (event) => onKeyDown(forms.get(form), event));
  },
  color({form, color}) {
    forms.get(form).element.style.backgroundColor = color;
  },
  font({form, family, pixels}) {
    const style = forms.get(form).element.style;
    style.fontFamily = `${family}, sans-serif`;
    style.fontSize = `${pixels}px`;
  },
  control(declared) {
    const form = forms.get(declared.form);
    const element = makeControl(form, declared);
    element.dataset.name = declared.name;
    element.id = `form${declared.form}-${declared.name}`;
    Object.assign(element.style, {left: `${declared.left}px`, top: `${declared.top}px`});
    if (declared.kind !== 'label') {
      element.style.width = `${declared.width}px`;
      element.style.height = `${declared.height}px`;
    } else {
      element.style.height = `${declared.textHeight}px`;
      element.style.lineHeight = `${declared.textHeight}px`;
    }
    form.controls.set(declared.name, element);
    form.element.append(element);
  },
  labelFor({form, label, control}) {
    const target = forms.get(form).controls.get(control);
    forms.get(form).controls.get(label).htmlFor = target.id;
  },
  tabOrder({form, controls}) {
    const shown = forms.get(form);
    shown.tabStops = controls.map((name) => shown.controls.get(name));
    // In the tab order in the document too, each field after the label that names it, for the
    // browser's own ways of moving through a page and for screen readers.
    for (const stop of shown.tabStops) {
      for (const label of shown.element.querySelectorAll('label'))
        if (label.htmlFor === stop.id)
          shown.element.append(label);
      shown.element.append(stop);
    }
  },
  clientSize({form, width, height}) {
    const shown = forms.get(form);
    shown.width = width;
    shown.height = height;
    Object.assign(shown.element.style, {width: `${width}px`, height: `${height}px`});
    fitToThePage();
  },
  show({form}) {
    const shown = forms.get(form);
    shown.element.hidden = false;
    document.title = shown.caption;
    fitToThePage();
    // The first activation focuses the first control in the tab order.
    if (!errorBox.open && shown.tabStops.length > 0)
      focusFromTheKeyboard(shown.tabStops[0]);
  },
  close({form}) {
    forms.get(form)?.element.remove();
    forms.delete(form);
  },
  text({form, control, text}) {
    const field = forms.get(form)?.controls.get(control);
    if (!field)
      return;
    field.value = text;
    // Shown from its start, the caret before its first character.
    field.setSelectionRange(0, 0);
    field.scrollLeft = 0;
    // The program's copy of the text is the page's again, whatever the user typed meanwhile.
    send({type: 'text', form, control, text});
  },
  frame({form, control, width, height, pixels}) {
    const shown = forms.get(form);
    if (!shown)
      return;
    // Only the newest frame of a canvas is drawn, once a display frame.
    const waiting = shown.frames.has(control);
    shown.frames.set(control, new ImageData(new Uint8ClampedArray(pixels), width, height));
    if (!waiting)
      requestAnimationFrame(() => drawFrames(shown));
  },
  errorBox({title, message}) {
    errorsToShow.push({title, message});
    if (!errorBox.open)
      showNextError();
  },
  handled,
};

function drawFrames(form) {
  for (const [control, image] of form.frames) {
    const canvas = form.controls.get(control);
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
  }
  form.frames.clear();
}

worker.onmessage = ({data}) => fromProgram[data.type](data);

// ---- The controls ------------------------------------------------------------------------------

function makeControl(form, {kind, name, text}) {
  switch (kind) {
  case 'button': {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = text;
    button.addEventListener('click', () => send({type: 'click', form: formId(form), control: name}));
    watchFocus(form, button);
    return button;
  }
  case 'edit': {
    const field = document.createElement('input');
    field.type = 'text';
    field.value = text;
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.addEventListener('input', () => send({type: 'text', form: formId(form), control: name, text: field.value}));
    watchFocus(form, field);
    return field;
  }
  case 'label': {
    // A label that names a field becomes the field's <label> once the program says which.
    const label = document.createElement('label');
    label.className = 'label';
    label.textContent = text;
    return label;
  }
  case 'paintBox': {
    const canvas = document.createElement('canvas');
    canvas.width = 0;
    canvas.height = 0;
    return canvas;
  }
  default:
    throw new Error(`no such control: ${kind}`);
  }
}

function formId(form) {
  return Number(form.element.dataset.form);
}

// A field that gets the focus in any way but a click shows its whole text selected, ready to be
// typed over; a click places the caret where it lands.
let clicking = false;
document.addEventListener('pointerdown', () => { clicking = true; }, true);
document.addEventListener('pointerup', () => { clicking = false; }, true);

function watchFocus(form, control) {
  control.addEventListener('focus', () => {
    form.lastFocus = control;
    if (control instanceof HTMLInputElement && !clicking)
      control.select();
  });
}

function focusFromTheKeyboard(control) {
  clicking = false;
  control.focus();
}

// The classic dialog's keys: Tab and Shift+Tab move through the tab order, wrapping around,
// Ctrl+Tab moves nothing; on a button the arrow keys move as well, and Enter presses it unless a
// modifier is held. Enter and Escape in a field do nothing: the window has no default button and
// no cancel button.
function onKeyDown(form, event) {
  const stops = form.tabStops;
  const here = stops.indexOf(document.activeElement);
  const move = (step) => {
    event.preventDefault();
    if (stops.length > 0)
      focusFromTheKeyboard(stops[((here < 0 ? 0 : here) + step + stops.length) % stops.length]);
  };
  const modified = event.shiftKey || event.ctrlKey || event.altKey || event.metaKey;
  if (event.key === 'Tab') {
    if (event.ctrlKey || event.altKey || event.metaKey)
      event.preventDefault();
    else
      move(event.shiftKey ? -1 : 1);
    return;
  }
  if (!(document.activeElement instanceof HTMLButtonElement))
    return;
  switch (event.key) {
  case 'ArrowRight':
  case 'ArrowDown':
    move(1);
    break;
  case 'ArrowLeft':
  case 'ArrowUp':
    move(-1);
    break;
  case 'Enter':
    event.preventDefault();
    if (!modified)
      document.activeElement.click();
    break;
  default:
    break;
  }
}

// The whole form on a screen narrower than it, zoomed rather than laid out anew.
function fitToThePage() {
  for (const form of forms.values()) {
    if (!form.width)
      continue;
    const scale = Math.min(1, document.documentElement.clientWidth / form.width);
    form.element.style.transform = scale < 1 ? `scale(${scale})` : '';
  }
}
addEventListener('resize', fitToThePage);

// ---- The error box -----------------------------------------------------------------------------

const errorsToShow = [];
let focusBeforeError = null;
let shownError = '';

const kEllipsis = '\u2026';

// A message too long for the screen is shown by its start and its end around "…", so that the box
// and its button stay on the screen; the message stays whole for a screen reader and for Ctrl+C.
function shorten(message) {
  errorMessage.textContent = message;
  const fits = () => errorBox.getBoundingClientRect().height <= innerHeight * 0.9;
  if (fits())
    return;
  let low = 1;
  let high = Math.floor(message.length / 2);
  while (low < high) {
    const kept = Math.ceil((low + high) / 2);
    errorMessage.textContent = head(message, kept) + kEllipsis + tail(message, kept);
    if (fits())
      low = kept;
    else
      high = kept - 1;
  }
  errorMessage.textContent = head(message, low) + kEllipsis + tail(message, low);
}

// The first and last count characters, one fewer where the cut would split a surrogate pair.
function head(text, count) {
  const code = text.charCodeAt(count - 1);
  return text.slice(0, code >= 0xD800 && code < 0xDC00 ? count - 1 : count);
}
function tail(text, count) {
  const code = text.charCodeAt(text.length - count);
  return text.slice(code >= 0xDC00 && code < 0xE000 ? text.length - count + 1 : text.length - count);
}

function showNextError() {
  const {title, message} = errorsToShow.shift();
  focusBeforeError = document.activeElement;
  shownError = message;
  errorTitle.textContent = title;
  errorWhole.textContent = message;
  errorBox.showModal();
  shorten(message);
  errorOk.focus();
}

function closeError() {
  errorBox.close();
}

errorOk.addEventListener('click', closeError);
errorBox.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    closeError();
  }
});
errorBox.addEventListener('close', () => {
  if (errorsToShow.length > 0) {
    showNextError();
    return;
  }
  if (focusBeforeError && document.contains(focusBeforeError))
    focusFromTheKeyboard(focusBeforeError);
});
// Ctrl+C in the box copies the title and the whole message, as the classic desktop's message boxes
// copy themselves.
document.addEventListener('copy', (event) => {
  if (!errorBox.open)
    return;
  event.clipboardData.setData('text/plain', `${errorTitle.textContent}\n\n${shownError}\n`);
  event.preventDefault();
});

// ---- Start ---------------------------------------------------------------------------------------

async function start() {
  const desktop = await desktopSettings();
  worker.postMessage({type: 'start', program: programName, desktop});
  // The user's language or the system's colours may change while the page is open.
  addEventListener('languagechange', async () => send({type: 'desktop', desktop: await desktopSettings()}));
}

start();

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('sw.js').catch(() => {});
