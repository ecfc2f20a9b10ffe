// An element of a page as the tests name it, by its CSS selector, for the engines whose automation
// has no locators of Playwright's: each engine's own gives the element and evaluates a function
// of it (element(), evaluate(action, argument)); what the tests do with it is the same.
export class Locator {
  constructor(page, selector) {
    this.page = page;
    this.selector = selector;
  }

  async click() {
    await (await this.element()).click();
  }

  getAttribute(name) {
    return this.evaluate((element, attribute) => element.getAttribute(attribute), name);
  }

  inputValue() {
    return this.evaluate((field) => field.value);
  }

  async selectText() {
    await this.evaluate((field) => { field.focus(); field.select(); });
  }

  async focus() {
    await this.evaluate((element) => element.focus());
  }

  boundingBox() {
    return this.evaluate((element) => {
      const {x, y, width, height} = element.getBoundingClientRect();
      return {x, y, width, height};
    });
  }

  async press(chord) {
    await this.focus();
    await this.page.keyboard.press(chord);
  }
}
