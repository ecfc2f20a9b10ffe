// The program's thread: the worker that runs the program, as a desktop program's interface thread
// runs it. The page's events come in as messages, one at a time, each handed to the program and
// handled to its end before the next; while a handler runs, the next ones wait in the worker's
// queue. The program's messages to the page go out from inside it (PageMessages.cpp).

let program = null;
const waiting = []; // the page's events that came before the program had started

function handle(event) {
  switch (event.type) {
  case 'click':
    program.ccall('WebClicked', null, ['number', 'string'], [event.form, event.control]);
    break;
  case 'text':
    program.ccall('WebTextChanged', null, ['number', 'string', 'string'], [event.form, event.control, event.text]);
    break;
  case 'desktop':
    Object.assign(program.desktop, event.desktop);
    program.ccall('WebDesktopChanged', null, [], []);
    break;
  default:
    break;
  }
  postMessage({type: 'handled'});
}

function start({program: name, desktop}) {
  // The program's script, one of the site's own, named by the page.
  if (!/^[a-z][a-z-]*\.js$/.test(name))
    throw new Error(`not a program of this site: ${name}`);
  importScripts(name);
  createProgram({desktop, thisProgram: 'montecarlo-pi'}).then((started) => {
    program = started;
    for (const event of waiting.splice(0))
      handle(event);
  });
}

onmessage = ({data}) => {
  if (data.type === 'start')
    start(data);
  else if (program)
    handle(data);
  else
    waiting.push(data);
};
