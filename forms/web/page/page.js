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
// The drawing areas' name, in the language of the page's own texts.
const kDrawingAreaName = 'Область малювання';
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
// on measures text: its units per em (head table) and its Windows ascent and descent. Throws where
// the file is no TrueType or OpenType font with those tables.
function fontMetrics(font) {
  const data = new DataView(font);
  const kinds = [0x00010000, 0x74727565, 0x4F54544F]; // TrueType's 1.0 and "true", OpenType's "OTTO"
  if (!kinds.includes(data.getUint32(0)))
    throw new Error('not a font');
  const tables = data.getUint16(4);
  const offsets = {};
  for (let i = 0; i < tables; ++i) {
    const record = 12 + 16 * i;
    const tag = String.fromCharCode(...new Uint8Array(font, record, 4));
    offsets[tag] = data.getUint32(record + 8);
  }
  if (offsets.head === undefined || offsets['OS/2'] === undefined)
    throw new Error('a font without its head and OS/2 tables');
  return {
    unitsPerEm: data.getUint16(offsets.head + 18),
    winAscent: data.getUint16(offsets['OS/2'] + 74),
    winDescent: data.getUint16(offsets['OS/2'] + 76),
  };
}

// The site's Tahoma, made the page's, with its metrics.
async function loadTheSiteFont() {
  const response = await fetch('fonts/tahoma.ttf');
  if (!response.ok)
    throw new Error(`the font not served: ${response.status}`);
  const font = await response.arrayBuffer();
  const metrics = fontMetrics(font);
  const face = new FontFace('Tahoma', font);
  await face.load();
  document.fonts.add(face);
  return metrics;
}

// The vertical metrics of the font the browser shows for Tahoma when the site has none to give it
// (the system's Tahoma, or its sans-serif), as the browser lays the font out: its ascent and
// descent at 1000 pixels, in thousandths of an em. A browser that does not give a font's own
// ascent and descent (Firefox before 116) gives those of the tallest and deepest letters.
function shownFontMetrics() {
  const context = document.createElement('canvas').getContext('2d');
  context.font = '1000px Tahoma, sans-serif';
  const line = context.measureText('ÅÉÇgjpqy|');
  return {
    unitsPerEm: 1000,
    winAscent: Math.round(line.fontBoundingBoxAscent ?? line.actualBoundingBoxAscent),
    winDescent: Math.round(line.fontBoundingBoxDescent ?? line.actualBoundingBoxDescent),
  };
}

// The window's font: the site's, or where it cannot be had (a server that lost it, a file that is
// no font, no network before the first visit was cached), the browser's own in its place.
const windowFont = loadTheSiteFont().catch(shownFontMetrics);

async function desktopSettings() {
  return {
    decimalSeparator: decimalSeparator(),
    buttonFace: colourNumber('ButtonFace'),
    windowText: colourNumber('WindowText'),
    ...(await windowFont),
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
  for (const form of forms.values()) {
    form.element.removeAttribute('aria-busy');
    announceWhatWasWritten(form);
  }
}

const fromProgram = {
  form({form, caption}) {
    const element = document.createElement('div');
    element.className = 'form';
    element.hidden = true;
    element.dataset.form = form;
    // Where a screen reader is told what the program wrote into the fields for the user's action.
    const announcement = document.createElement('div');
    announcement.className = 'announcement';
    announcement.setAttribute('role', 'status');
    element.append(announcement);
    desktopElement.append(element);
    forms.set(form, {element, caption, controls: new Map(), places: new Map(), tabStops: [], frames: new Map(),
      lastFocus: null, announcement, written: new Map()});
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
    const {left, top, width, height} = declared;
    form.places.set(declared.name, {kind: declared.kind, left, top, width, height: declared.kind === 'label' ? declared.textHeight : height});
    if (declared.kind === 'label')
      element.style.lineHeight = `${declared.textHeight}px`;
    form.controls.set(declared.name, element);
    form.element.append(element);
    place(element, form.places.get(declared.name));
  },
  labelFor({form, label, control}) {
    const target = forms.get(form).controls.get(control);
    forms.get(form).controls.get(label).htmlFor = target.id;
  },
  tabOrder({form, controls}) {
    const shown = forms.get(form);
    shown.tabStops = controls.map((name) => shown.controls.get(name));
  },
  clientSize({form, width, height}) {
    const shown = forms.get(form);
    shown.width = width;
    shown.height = height;
    layOut();
  },
  show({form}) {
    const shown = forms.get(form);
    putInReadingOrder(shown);
    shown.element.hidden = false;
    document.title = shown.caption;
    layOut();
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
    // Written for the user's action: told once the program has handled it.
    if (unhandled > 0)
      forms.get(form).written.set(control, {field, text});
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
  let resized = false;
  for (const [control, image] of form.frames) {
    const canvas = form.controls.get(control);
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
      resized = true;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
  }
  form.frames.clear();
  if (resized)
    layOut();
}

// The fields the program wrote into while it handled the user's events, each with its label and
// its text, in one polite announcement: a screen reader tells them once the user is free to go on.
function announceWhatWasWritten(form) {
  if (form.written.size === 0)
    return;
  const lines = [...form.written.values()].map(({field, text}) => {
    const line = document.createElement('p');
    line.textContent = [field.labels[0]?.textContent, text].filter(Boolean).join(': ');
    return line;
  });
  form.written.clear();
  form.announcement.replaceChildren(...lines);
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
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', kDrawingAreaName);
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

// Tab, however the engine names it: WebKitGTK names Shift+Tab's key "Unidentified" (the desktop's
// ISO_Left_Tab), though its code and key code are Tab's. The page moves the focus itself on every
// Tab, so that it follows the program's tab order and never the document's.
function isTab(event) {
  return event.key === 'Tab' || (event.key === 'Unidentified' && (event.code === 'Tab' || event.keyCode === 9));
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
  if (isTab(event)) {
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

// ---- The layout for the screen -----------------------------------------------------------------

// A form shows as declared, its pixels CSS pixels, on any screen it fits. On a bigger one it grows
// to fill it; on one narrower than its controls, where its drawing areas and the rest of its
// controls fit one above the other, it shows in two rows: the drawing areas, then the rest as they
// are declared beside each other. Its text never shrinks below the declared size, and the page
// scrolls wherever the form does not fit. A form's pixel, wherever it grows, is a whole number of
// device pixels, as is each canvas pixel of a picture, shown centred in its drawing area.

const kTargetSize = 24; // CSS pixels a field or button needs to be hit with a finger
const kRounding = 1e-9; // what floating-point arithmetic may take off or add to a whole number

// The largest scale, no larger than limit, at which a pixel is a whole number of device pixels, or
// 0 where that would be less than 1; the smallest such scale of at least least and 1.
function largestWholeScale(limit, ratio) {
  const scale = Math.floor(limit * ratio + kRounding) / ratio;
  return scale >= 1 ? scale : 0;
}
function smallestWholeScale(least, ratio) {
  return Math.ceil(Math.max(least, 1) * ratio - kRounding) / ratio;
}

function boundsOf(places) {
  const left = Math.min(...places.map((box) => box.left));
  const top = Math.min(...places.map((box) => box.top));
  const right = Math.max(...places.map((box) => box.left + box.width));
  const bottom = Math.max(...places.map((box) => box.top + box.height));
  return {left, top, width: right - left, height: bottom - top, right, bottom};
}

// The declared places, a label as wide as its text.
function declaredPlaces(form) {
  const places = new Map();
  for (const [name, declared] of form.places)
    places.set(name, declared.kind === 'label' ? {...declared, width: form.controls.get(name).offsetWidth} : declared);
  return places;
}

// The form in two rows on a page of the size given: its drawing areas as wide as the page allows,
// each of their pixels a whole number of device pixels, and below them the rest at the largest
// scale at which both rows fit the page, or where none does, at the smallest at which its fields
// and buttons can be hit with a finger, the page scrolling; where even that is too wide, as
// declared. Null where the drawing areas or the rest as declared do not fit the page's width.
function inTwoRows(form, places, page, ratio) {
  const names = [...places.keys()];
  const inFirstRow = names.filter((name) => places.get(name).kind === 'paintBox');
  const inSecondRow = names.filter((name) => places.get(name).kind !== 'paintBox');
  if (inFirstRow.length === 0 || inSecondRow.length === 0)
    return null;
  const first = boundsOf(inFirstRow.map((name) => places.get(name)));
  const second = boundsOf(inSecondRow.map((name) => places.get(name)));
  const blocks = Math.floor(page.width * ratio / first.width + kRounding); // device pixels a pixel
  const firstHeight = first.height * blocks / ratio; // in CSS pixels
  // The form's own pixels beside the first row: the margin above it, as much below it, the second
  // row and the margin below that.
  const margin = first.top;
  const rest = 2 * margin + second.height + (form.height - second.bottom);
  const targets = inSecondRow.map((name) => places.get(name)).filter(({kind}) => kind === 'edit' || kind === 'button');
  const smallestSide = Math.min(...targets.map(({width, height}) => Math.min(width, height)));
  // Placing the second row on device pixels may take one more device pixel of the page's height.
  const fitting = largestWholeScale(Math.min(page.width / second.width, (page.height - firstHeight - 1 / ratio) / rest), ratio);
  let scale = Math.max(fitting, smallestWholeScale(kTargetSize / smallestSide, ratio));
  if (second.width * scale > page.width)
    scale = 1;
  if (second.width * scale > page.width || blocks < 1)
    return null;
  // The first row's pixels per declared pixel, the second row's being the form's own.
  const shrink = blocks / ratio / scale;
  const width = Math.max(page.width / scale, first.width * shrink, second.width);
  const onDevicePixels = (value) => Math.round(value * scale * ratio) / (scale * ratio);
  const secondLeft = onDevicePixels((width - second.width) / 2);
  const secondTop = onDevicePixels(margin + first.height * shrink + margin);
  const arranged = new Map();
  for (const name of inFirstRow) {
    const box = places.get(name);
    arranged.set(name, {...box, left: (width - first.width * shrink) / 2 + (box.left - first.left) * shrink,
      top: margin + (box.top - first.top) * shrink, width: box.width * shrink, height: box.height * shrink});
  }
  for (const name of inSecondRow) {
    const box = places.get(name);
    arranged.set(name, {...box, left: secondLeft + box.left - second.left, top: secondTop + box.top - second.top});
  }
  return {scale, width, height: secondTop + second.height + (form.height - second.bottom), places: arranged};
}

// How the form shows on the page: its scale, its place and size, and its controls' places.
function arrangement(form) {
  const page = document.documentElement;
  const view = {width: page.clientWidth, height: page.clientHeight};
  const ratio = devicePixelRatio;
  const places = declaredPlaces(form);
  const grown = largestWholeScale(Math.min(view.width / form.width, view.height / form.height), ratio);
  if (grown > 1) {
    const centred = (room) => Math.floor(room * ratio / 2) / ratio;
    return {scale: grown, left: centred(view.width - form.width * grown), top: centred(view.height - form.height * grown),
      width: form.width, height: form.height, places};
  }
  const asDeclared = {scale: 1, left: 0, top: 0, width: form.width, height: form.height, places};
  if (boundsOf([...places.values()]).right <= view.width)
    return asDeclared;
  const twoRows = inTwoRows(form, places, view, ratio);
  return twoRows ? {left: 0, top: 0, ...twoRows} : asDeclared;
}

function place(element, {left, top, width, height, kind}) {
  Object.assign(element.style, {left: `${left}px`, top: `${top}px`});
  if (kind !== 'label')
    Object.assign(element.style, {width: `${width}px`, height: `${height}px`});
}

// A canvas in its drawing area: each of its pixels the largest whole number of device pixels that
// fits the area, the picture centred there. Its box is its pixels at the area's top left, in whole
// pixels of the form; a transform, which the layout does not round as it rounds places, takes it
// from there to device pixels.
function placePicture(canvas, area, shown) {
  const ratio = devicePixelRatio;
  const devices = shown.scale * ratio; // device pixels per pixel of the form
  const pixels = {width: canvas.width || area.width, height: canvas.height || area.height};
  const blocks = Math.max(1, Math.floor(Math.min(area.width * devices / pixels.width, area.height * devices / pixels.height) + kRounding));
  const box = {left: Math.floor(area.left), top: Math.floor(area.top), width: pixels.width, height: pixels.height};
  // From the box's edge to the picture's, in pixels of the form.
  const offset = (formAt, boxAt, at, length, count) => {
    const start = Math.round(formAt * ratio + at * devices + (length * devices - count * blocks) / 2);
    return (start / ratio - formAt) / shown.scale - boxAt;
  };
  const x = offset(shown.left, box.left, area.left, area.width, pixels.width);
  const y = offset(shown.top, box.top, area.top, area.height, pixels.height);
  const zoom = blocks / devices;
  const near = (value, whole) => Math.abs(value - whole) < kRounding;
  place(canvas, box);
  canvas.style.transform = near(x, 0) && near(y, 0) && near(zoom, 1) ? '' : `translate(${x}px, ${y}px) scale(${zoom})`;
}

function layOut() {
  let reach = {width: 0, height: 0};
  for (const form of forms.values()) {
    if (!form.width || form.element.hidden)
      continue;
    const shown = arrangement(form);
    // Placed by a transform, which the layout does not round to its fixed point.
    const moved = shown.left !== 0 || shown.top !== 0;
    Object.assign(form.element.style, {width: `${shown.width}px`, height: `${shown.height}px`,
      transform: `${moved ? `translate(${shown.left}px, ${shown.top}px) ` : ''}${shown.scale === 1 ? '' : `scale(${shown.scale})`}`});
    for (const [name, box] of shown.places) {
      const element = form.controls.get(name);
      if (box.kind === 'paintBox')
        placePicture(element, box, shown);
      else
        place(element, box);
    }
    // The page reaches as far as the form, but for its own margins beyond the page's edges.
    const controls = boundsOf([...shown.places.values()]);
    const page = document.documentElement;
    const extent = (at, whole, used, view) => at + Math.max(Math.min(whole * shown.scale, view - at), used * shown.scale);
    reach = {
      width: Math.max(reach.width, extent(shown.left, shown.width, controls.right, page.clientWidth)),
      height: Math.max(reach.height, extent(shown.top, shown.height, controls.bottom, page.clientHeight)),
    };
  }
  Object.assign(desktopElement.style, {width: `${reach.width}px`, height: `${reach.height}px`});
}

addEventListener('resize', layOut);
// A zoom, or a move to another screen, changes the device pixels of a CSS pixel.
(function watchTheDensity() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    layOut();
    watchTheDensity();
  }, {once: true});
})();

// In the document the controls are in the order the form reads in, which screen readers follow:
// top to bottom, and left to right where level, each label just before the field it names. The
// focus moves in the program's tab order (onKeyDown).
function putInReadingOrder(form) {
  const labelOf = new Map();
  for (const label of form.element.querySelectorAll('label'))
    if (label.htmlFor)
      labelOf.set(label.htmlFor, label);
  const named = new Set(labelOf.values());
  const units = [];
  for (const element of form.controls.values()) {
    if (named.has(element))
      continue;
    const label = labelOf.get(element.id);
    const parts = label ? [label, element] : [element];
    const places = parts.map((part) => form.places.get(part.dataset.name));
    units.push({parts, ...boundsOf(places)});
  }
  units.sort((one, other) => one.top - other.top || one.left - other.left);
  for (const unit of units)
    form.element.append(...unit.parts);
  form.element.append(form.announcement);
}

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
// The focus stays on OK, the box's only control, while the box is open: Tab and Shift+Tab keep it
// there, and a click elsewhere in the box gives it back.
errorBox.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    closeError();
  } else if (isTab(event)) {
    event.preventDefault();
    errorOk.focus();
  }
});
errorBox.addEventListener('focusin', (event) => {
  if (event.target !== errorOk)
    errorOk.focus();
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
