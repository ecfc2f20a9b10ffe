// The keys the tests press, named as Playwright names them ("Shift+Tab", "Control+V", "a"), in the
// two other forms the engines take: WebDriver's key values, which WebDriver BiDi and WebDriver
// classic actions send, and the X keysyms that xdotool types on the display's keyboard.

const named = {
  Tab: {webDriver: '\uE004', x: 'Tab'},
  Enter: {webDriver: '\uE006', x: 'Return'},
  NumpadEnter: {webDriver: '\uE007', x: 'KP_Enter'},
  Escape: {webDriver: '\uE00C', x: 'Escape'},
  Space: {webDriver: '\uE00D', x: 'space'},
  End: {webDriver: '\uE010', x: 'End'},
  Home: {webDriver: '\uE011', x: 'Home'},
  PageUp: {webDriver: '\uE00E', x: 'Prior'},
  PageDown: {webDriver: '\uE00F', x: 'Next'},
  ArrowLeft: {webDriver: '\uE012', x: 'Left'},
  ArrowUp: {webDriver: '\uE013', x: 'Up'},
  ArrowRight: {webDriver: '\uE014', x: 'Right'},
  ArrowDown: {webDriver: '\uE015', x: 'Down'},
  Delete: {webDriver: '\uE017', x: 'Delete'},
  Backspace: {webDriver: '\uE003', x: 'BackSpace'},
  Shift: {webDriver: '\uE008', x: 'shift'},
  Control: {webDriver: '\uE009', x: 'ctrl'},
  Alt: {webDriver: '\uE00A', x: 'alt'},
};

// "Shift+Tab" as its modifiers and its key; "+" alone is the key itself.
export function parseChord(chord) {
  const parts = chord.length > 1 ? chord.split('+') : [chord];
  const key = parts.pop();
  return {modifiers: parts, key};
}

function known(key) {
  if (key in named)
    return named[key];
  if ([...key].length === 1)
    return {webDriver: key, x: key};
  throw new Error(`no such key: ${key}`);
}

export function webDriverKey(key) {
  return known(key).webDriver;
}

// xdotool's name of the chord: "shift+Tab", "ctrl+c"; a letter is its key's, unshifted.
export function xChord({modifiers, key}) {
  return [...modifiers, key].map((part) => (/^[A-Z]$/.test(part) ? part.toLowerCase() : known(part).x)).join('+');
}
