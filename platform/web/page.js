// The page's script: a terminal emulator of 80 x 25 cells in the PC's colours, and the
// program run in it; when the program ends the page says so and runs a fresh one on a key
// or the button.
//
// What scripts outside the page (the browser tests) rely on, to be kept as it is:
//   #terminal  the element that holds the terminal
//   #status    the text under it: empty while the program runs, how it ended after
//   #again     the button that runs the program again (shown once it has ended)
//   window.quentale, with
//     terminal  the xterm.js Terminal of the page: the same object for every run, cleared
//               when a run starts
//     state     "running" or "ended"
//     runs      how many programs have started on this page
//     status    the exit status of the program that ended; null while one runs, and when
//               it stopped without one (a fault of the module itself)
//     again()   starts a fresh program, a new instance of the module, as the button does,
//               and returns at once (whether a program runs or has ended)
'use strict';
(() => {
  // The PC's sixteen colours, in the emulator's (ANSI) order. The program sends its colours
  // as 24-bit values; these serve anything that names a colour by number.
  const theme = {
    background: '#000000', foreground: '#aaaaaa',
    cursor: '#ffffff', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  // Fonts that hold the PC's glyphs (box drawing, blocks, the symbols of the low codes).
  const fontFamily = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, "Liberation Mono", ' +
                     '"Noto Sans Mono", Menlo, monospace';

  const terminal = new Terminal({
    cols: 80, rows: 25, scrollback: 0, theme, fontFamily, fontSize: 16,
    cursorStyle: 'block', cursorBlink: true,
  });
  terminal.open(document.getElementById('terminal'));
  const statusText = document.getElementById('status');
  const againButton = document.getElementById('again');

  // The bytes typed for one run of the program, one array for each key (or paste), and its
  // wait for them (see page.h).
  class Keyboard {
    constructor() {
      this.keys = [];
      this.wake = null;
    }
    type(bytes) {
      if (bytes.length === 0) return;
      this.keys.push(bytes);
      if (this.wake) this.wake(true);
    }
    keysWaiting() {
      return this.keys.length > 0;
    }
    readKeys(most) {
      const key = this.keys[0];
      if (key.length <= most) {
        this.keys.shift();
        return {bytes: key, keyEnds: true};
      }
      this.keys[0] = key.subarray(most);
      return {bytes: key.subarray(0, most), keyEnds: false};
    }
    waitForKeys(timeoutMs) {
      if (this.keys.length > 0) return Promise.resolve(true);
      return new Promise((resolve) => {
        const timer = timeoutMs >= 0 ? setTimeout(() => this.wake(false), timeoutMs) : null;
        this.wake = (typed) => {
          clearTimeout(timer);
          this.wake = null;
          resolve(typed);
        };
      });
    }
  }

  const encoder = new TextEncoder();
  let keyboard = null;  // the running program's; null once it has ended
  const page = {terminal, state: 'ended', runs: 0, status: null, again: () => { run(); }};
  window.quentale = page;

  terminal.onData((data) => {
    if (keyboard) keyboard.type(encoder.encode(data));
    else page.again();
  });
  againButton.addEventListener('click', page.again);
  // The bell is seen, not heard: the frame round the screen flashes.
  const frame = document.getElementById('terminal');
  terminal.onBell(() => {
    frame.classList.add('bell');
    setTimeout(() => frame.classList.remove('bell'), 150);
  });

  // Resolves once the emulator has shown everything written to it.
  const shown = () => new Promise((resolve) => terminal.write('', resolve));

  function ended(status, fault) {
    keyboard = null;
    page.state = 'ended';
    page.status = status;
    statusText.textContent = fault ?
      `The program stopped: ${fault}. Press a key or the button to start it again.` :
      `The program has ended (exit status ${status}). Press a key or the button to run it again.`;
    againButton.hidden = false;
  }

  async function run() {
    const own = new Keyboard();
    keyboard = own;
    page.state = 'running';
    page.status = null;
    page.runs += 1;
    statusText.textContent = '';
    againButton.hidden = true;
    // Whatever happens after a newer run has started is that run's no more.
    const current = () => keyboard === own;
    await shown();  // what an earlier program wrote comes before the clearing
    if (!current()) return;
    terminal.reset();
    terminal.focus();
    try {
      const module = await createQuentale({
        page: {
          write: (bytes) => { if (current()) terminal.write(bytes); },
          error: (text) => console.error(text),
          keysWaiting: () => own.keysWaiting(),
          readKeys: (most) => own.readKeys(most),
          waitForKeys: (timeoutMs) => own.waitForKeys(timeoutMs),
        },
      });
      const status = await module.ccall('main', 'number', ['number', 'number'], [0, 0],
                                        {async: true});
      await shown();
      if (current()) ended(status, null);
    } catch (fault) {
      console.error(fault);
      await shown();
      if (current()) ended(null, fault && fault.message ? fault.message : String(fault));
    }
  }

  run();
})();
