// The keyboard of a page of an engine's own, as Playwright's: a chord the engine's automation does
// not send as a keyboard does is typed on the display's keyboard; any other is its modifiers and
// its key pressed and let go in turn, WebDriver's key values sent through down(key) and up(key).

import {parseChord} from './Keys.mjs';
import * as display from './XDisplay.mjs';

export class Keyboard {
  constructor(page, chordsOfTheDisplay) {
    this.page = page;
    this.chordsOfTheDisplay = chordsOfTheDisplay;
  }

  async press(chord) {
    if (this.chordsOfTheDisplay.has(chord)) {
      await display.typeChord(this.page, chord);
      return;
    }
    const {modifiers, key} = parseChord(chord);
    for (const modifier of modifiers)
      await this.down(modifier);
    await this.down(key);
    await this.up(key);
    for (const modifier of [...modifiers].reverse())
      await this.up(modifier);
  }
}
