// The page's script: a terminal emulator in the PC's colours, sized to the page (80 x 25
// cells, or as many as fit legibly, see page_fit.js), and the program run in it; on touch
// screens a row of the keys their keyboards lack; its lines in a live region for screen
// readers (page_lines.js); Shift+Tab out of the terminal, and the clipboard's keys as a
// browser has them; when the program ends the page says so and runs a fresh one on a key
// (but Tab and Shift+Tab, which move the focus) or the button.
//
// What scripts outside the page (the browser tests) rely on, to be kept as it is:
//   #terminal  the element that holds the terminal
//   #keys      the touch keys, one button each, named by its text
//   #part      the note shown while only part of the screen fits
//   #status    the text under it: empty while the program runs, how it ended after
//   #lines     the live region (a log) that receives the screen's lines, one element each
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
  // as 24-bit values; these serve anything that names a colour by number. The emulator's own
  // colours are the screen's, bright white on red: the terminal is red before the program
  // paints it, and a cell cleared in the screen's colours (which keeps only the background)
  // holds the text's colour for the cursor drawn on it. Its cursor takes the cell's own
  // colours, so that what it draws of the cursor leaves the cell as it is: the page draws
  // the cursor's shape (page.html).
  const theme = {
    background: '#aa0000', foreground: '#ffffff',
    cursor: '#aa0000', cursorAccent: '#ffffff',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  // Fonts that hold the PC's glyphs (box drawing, blocks, the symbols of the low codes).
  const fontFamily = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, "Liberation Mono", ' +
                     '"Noto Sans Mono", Menlo, monospace';

  // The keys the dialogue uses that a touch screen's keyboard lacks, each sending the bytes
  // its key sends on a terminal, as typed (so Ctrl-C breaks off as the key does). A button
  // takes no focus: the terminal keeps it, and a phone its keyboard.
  const touchKeys = [
    ['Esc', '\x1b'], ['\u2190', '\x1b[D', 'Left'], ['\u2192', '\x1b[C', 'Right'],
    ['Home', '\x1b[H'], ['End', '\x1b[F'], ['Ins', '\x1b[2~'], ['Del', '\x1b[3~'],
    ['Tab', '\t'], ['Enter', '\r'], ['Ctrl-C', '\x03'],
  ];
  const keyRow = document.getElementById('keys');
  for (const [text, bytes, name] of touchKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.tabIndex = -1;
    button.textContent = text;
    if (name) button.setAttribute('aria-label', name);
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      terminal.focus();
      terminal.input(bytes, true);
    });
    keyRow.append(button);
  }
  const touch = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.documentElement.classList.toggle('touch', touch);

  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  // The cells and their size are chosen for the page before the terminal is made, so that it
  // is drawn once at its size; and the terminal is put on the page (opened) only once it
  // holds the first program's first screen, so that this screen is the first it draws. The
  // frame is red meanwhile.
  const frame = document.getElementById('terminal');
  const fit = new TerminalFit(frame, document.getElementById('part'), fontFamily);
  const start = fit.plan();
  const terminal = new Terminal({
    cols: start.columns, rows: start.rows, scrollback: 0, theme, fontFamily,
    fontSize: start.fontSize, cursorStyle: 'block', cursorBlink: !reducedMotion.matches,
  });
  const statusText = document.getElementById('status');
  const againButton = document.getElementById('again');

  let opened = false;
  let resizedBeforeOpening = false;
  function open() {
    if (opened) return;
    opened = true;
    terminal.open(frame);
    fit.apply(terminal, start);
    // A phone's keyboard comes up for the terminal's text input with an Enter key.
    const input = terminal.textarea;
    input.setAttribute('inputmode', 'text');
    input.setAttribute('enterkeyhint', 'enter');
    // The screen's rows are text for a screen reader that walks them.
    frame.querySelector('.xterm-rows').removeAttribute('aria-hidden');
    input.setAttribute('aria-label', 'The calculator\'s keyboard: type each answer and press Enter');
    terminal.focus();
    if (resizedBeforeOpening) refit();
  }
  // A tap anywhere on the terminal brings the keyboard.
  frame.addEventListener('click', () => terminal.focus());

  // The terminal takes the space there is whenever the page's size changes (a turned phone,
  // a zoom, a phone's keyboard): a running program is told, and paints its screen again for
  // the new size; an ended one's cells are kept and only scaled.
  let fitPending = false;
  const refit = () => {
    if (!opened) {
      resizedBeforeOpening = true;
      return;
    }
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      const kept = keyboard ? null : { columns: terminal.cols, rows: terminal.rows };
      if (fit.fit(terminal, kept) && keyboard) {
        lines.resized();
        keyboard.resized();
      }
    });
  };
  window.addEventListener('resize', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);

  // The bytes typed for one run of the program, one array for each key (or paste), and its
  // wait for them (see page.h).
  class Keyboard {
    constructor() {
      this.keys = [];
      this.wake = null;
      this.waitingForKeysOnly = false;
      this.sizeTaken = [25, 80];  // the program starts on 80 x 25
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
    // A wait with no time limit ends also when the terminal changes size.
    waitForKeys(timeoutMs) {
      if (this.keys.length > 0) return Promise.resolve(true);
      return new Promise((resolve) => {
        const timer = timeoutMs >= 0 ? setTimeout(() => this.wake(false), timeoutMs) : null;
        this.waitingForKeysOnly = timeoutMs >= 0;
        this.wake = (typed) => {
          clearTimeout(timer);
          this.wake = null;
          resolve(typed);
        };
      });
    }
    resized() {
      if (this.wake && !this.waitingForKeysOnly) this.wake(false);
    }
    size() {
      return { rows: terminal.rows, columns: terminal.cols };
    }
    takeResize() {
      const now = [terminal.rows, terminal.cols];
      if (now[0] === this.sizeTaken[0] && now[1] === this.sizeTaken[1]) return false;
      this.sizeTaken = now;
      return true;
    }
  }

  const encoder = new TextEncoder();
  let keyboard = null;  // the running program's; null once it has ended
  const page = {terminal, state: 'ended', runs: 0, status: null, again: () => { run(); }};
  window.quentale = page;
  const lines = new ScreenLines(terminal, document.getElementById('lines'));

  // Keys the browser has the use of, rather than the program: Shift+Tab leaves the terminal
  // (in the program's line editor it only sounds the bell), and so does Tab once the program
  // has ended; Ctrl+V and Ctrl+Shift+V paste (the paste reaches the program as typed keys,
  // each line end an Enter); Ctrl+C copies the selection when there is one (without one it
  // is the program's break key), and Ctrl+Shift+C copies it always.
  const control = (event, letter) => event.ctrlKey && !event.altKey && !event.metaKey &&
    (event.key.toLowerCase() === letter || event.keyCode === letter.toUpperCase().charCodeAt(0));
  // A key meant for another element of the page (the schedule's fields) is never the
  // program's: only the terminal's own text input types into it.
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.target !== terminal.textarea) return false;
    if (event.type !== 'keydown') return true;
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey &&
        (event.shiftKey || !keyboard)) {
      return false;
    }
    if (control(event, 'v')) return false;
    if (control(event, 'c') && (event.shiftKey || terminal.hasSelection())) {
      event.preventDefault();
      if (terminal.hasSelection()) copySelection();
      return false;
    }
    return true;
  });
  // The emulator gives the clipboard its selection at the copy event; then the selection
  // goes, so that the next Ctrl+C breaks off the program again.
  function copySelection() {
    const text = terminal.getSelection();
    if (!document.execCommand('copy') && navigator.clipboard) {
      navigator.clipboard.writeText(text).catch(() => {});
    }
    terminal.clearSelection();
  }

  terminal.onData((data) => {
    frame.classList.remove('bell-outline');
    if (keyboard) keyboard.type(encoder.encode(data));
    else page.again();
  });
  againButton.addEventListener('click', page.again);
  // The bell is seen, not heard: the frame round the screen flashes; without motion it is
  // outlined until the next key.
  terminal.onBell(() => {
    if (reducedMotion.matches) {
      frame.classList.add('bell-outline');
      return;
    }
    frame.classList.add('bell');
    setTimeout(() => frame.classList.remove('bell'), 150);
  });

  // Resolves once the emulator has shown everything written to it.
  const shown = () => new Promise((resolve) => terminal.write('', resolve));

  function ended(status, fault) {
    open();
    lines.settle(true);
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
    const settle = () => terminal.write('', () => { if (current()) lines.settle(); });
    // The first run has the terminal as it was made for the page, with nothing on it yet.
    if (opened) {
      await shown();  // what an earlier program wrote comes before the clearing
      if (!current()) return;
      terminal.reset();
      lines.reset();
      fit.fit(terminal);
      terminal.focus();
    }
    try {
      const compiled = await programModule;
      const module = await createQuentale({
        // Each run is a new instance of the module compiled as the page opened, made at once.
        instantiateWasm: (imports, receive) => {
          receive(new WebAssembly.Instance(compiled, imports), compiled);
          return {};
        },
        page: {
          write: (bytes) => { if (current()) terminal.write(bytes); },
          error: (text) => console.error(text),
          keysWaiting: () => own.keysWaiting(),
          readKeys: (most) => own.readKeys(most),
          // A wait is where the program stops writing: the lines finished by then are
          // given to the live region, once the emulator shows them.
          waitForKeys: (timeoutMs) => {
            if (!own.keysWaiting()) settle();
            return own.waitForKeys(timeoutMs);
          },
          pause: (ms) => {
            settle();
            return new Promise((resolve) => setTimeout(resolve, ms));
          },
          size: () => own.size(),
          takeResize: () => own.takeResize(),
        },
      });
      // The program runs until it first waits (for a key, or a pause): what it has written
      // by then is its first screen.
      const done = module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
      if (!opened) terminal.write('', open);
      const status = await done;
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
