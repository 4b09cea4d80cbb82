// The page's script: a terminal emulator in the PC's colours, sized to the page (80 x 25
// cells, or as many as fit legibly, see page_fit.js), and the program shown in it (the
// program runs in a worker: page_start.js starts it, page_program.js is its side); on touch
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
  const fontFamily = TerminalFit.fontFamily;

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
  // The cells and their size were chosen for the page as it opened, before the terminal is
  // made, so that it is drawn once at its size, and the first program started on them
  // (page_start.js); the terminal is put on the page (opened) only once it holds that
  // program's first screen, so that this screen is the first it draws. The frame is red
  // meanwhile.
  const frame = document.getElementById('terminal');
  const { fit, plan: start, programs } = opening;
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
      const kept = running ? null : { columns: terminal.cols, rows: terminal.rows };
      if (fit.fit(terminal, kept) && running) {
        lines.resized();
        programs.post({ rows: terminal.rows, columns: terminal.cols });
      }
    });
  };
  window.addEventListener('resize', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);

  const encoder = new TextEncoder();
  let running = null;  // the number of the run under way; null once it has ended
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
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.type !== 'keydown') return true;
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey &&
        (event.shiftKey || !running)) {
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
    if (running) programs.post({ keys: encoder.encode(data) });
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
    running = null;
    page.state = 'ended';
    page.status = status;
    statusText.textContent = fault ?
      `The program stopped: ${fault}. Press a key or the button to start it again.` :
      `The program has ended (exit status ${status}). Press a key or the button to run it again.`;
    againButton.hidden = false;
  }

  // A fresh program, as the page's side of it sees it: the first was started as the page
  // opened, each later one is asked for here, on a terminal cleared for it once what the
  // one before wrote is shown.
  async function run() {
    page.runs += 1;
    const number = page.runs;
    running = number;
    page.state = 'running';
    page.status = null;
    statusText.textContent = '';
    againButton.hidden = true;
    if (number === 1) return;
    await shown();
    if (running !== number) return;
    terminal.reset();
    lines.reset();
    fit.fit(terminal);
    terminal.focus();
    programs.post({ run: number, rows: terminal.rows, columns: terminal.cols });
  }

  // What the program's side says of the run under way (see page_program.js). A wait is where
  // the program stops writing: once the emulator holds what it wrote, the terminal is put on
  // the page if it is not yet, and the lines finished by then go to the live region.
  programs.onmessage = (message) => {
    const number = message.run;
    if (number !== running) return;
    if (message.write) {
      terminal.write(message.write);
    } else if (message.error) {
      console.error(message.error);
    } else if (message.wait) {
      terminal.write('', () => {
        if (running !== number) return;
        open();
        lines.settle();
      });
    } else if ('ended' in message || 'fault' in message) {
      if (message.fault) console.error(message.fault);
      shown().then(() => {
        if (running === number) ended('ended' in message ? message.ended : null, message.fault);
      });
    }
  };

  run();
})();
