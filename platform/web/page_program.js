// The program's side of the page: runs it, a fresh instance of its module for each run,
// apart from the page's own script (in a worker, see page_start.js), so that the program's
// start and the emulator's are made at the same time. The page and this side talk by
// messages on `port` (the worker's own, or a channel's); the page sends
//   {wasm}                the program's WebAssembly, first and once
//   {run, rows, columns}  start run number `run` on a terminal of that size (a run still
//                         going is left where it waits, and says nothing more)
//   {keys}                the bytes of one key typed (or of a paste), a Uint8Array
//   {rows, columns}       the terminal's new size
// and is sent, each with the number of the run it is about,
//   {ready}               (no run) this side has started
//   {write}               terminal output, a Uint8Array
//   {error}               a line for the developer's console
//   {wait}                the program has stopped writing, to wait for a key or to pause
//   {ended}               the program's exit status, at its end
//   {fault}               what stopped it, when it did not end by itself
// The calls of the program itself are those of platform/web/page.h.
'use strict';

function servePrograms(port) {
  let compiled = null;
  let keyboard = null;  // the newest run's
  port.onmessage = ({ data }) => {
    if (data.wasm) compiled = WebAssembly.compile(data.wasm);
    else if (data.run !== undefined) run(data);
    else if (!keyboard) return;
    else if (data.keys) keyboard.type(data.keys);
    else keyboard.resize(data);
  };
  port.postMessage({ ready: true });

  async function run({ run: number, rows, columns }) {
    const own = new Keyboard(rows, columns);
    keyboard = own;
    const send = (message) => { if (keyboard === own) port.postMessage({ run: number, ...message }); };
    try {
      const module = await compiled;
      const program = await createQuentale({
        page: {
          write: (bytes) => send({ write: bytes }),
          error: (text) => send({ error: text }),
          keysWaiting: () => own.keysWaiting(),
          readKeys: (most) => own.readKeys(most),
          waitForKeys: (timeoutMs) => {
            if (!own.keysWaiting()) send({ wait: true });
            return own.waitForKeys(timeoutMs);
          },
          pause: (ms) => {
            send({ wait: true });
            return new Promise((resolve) => setTimeout(resolve, ms));
          },
          size: () => own.size,
          takeResize: () => own.takeResize(),
        },
        // Each run is a new instance of the module compiled once, made at once.
        instantiateWasm: (imports, receive) => {
          receive(new WebAssembly.Instance(module, imports), module);
          return {};
        },
      });
      send({ ended: await program.ccall('main', 'number', ['number', 'number'], [0, 0],
                                        { async: true }) });
    } catch (fault) {
      send({ fault: fault && fault.message ? fault.message : String(fault) });
    }
  }
}

// The bytes typed for one run of the program, one array for each key (or paste), its wait
// for them, and the terminal's size (see page.h).
class Keyboard {
  constructor(rows, columns) {
    this.keys = [];
    this.wake = null;
    this.waitingForKeysOnly = false;
    this.size = { rows, columns };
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
      return { bytes: key, keyEnds: true };
    }
    this.keys[0] = key.subarray(most);
    return { bytes: key.subarray(0, most), keyEnds: false };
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
  resize({ rows, columns }) {
    this.size = { rows, columns };
    if (this.wake && !this.waitingForKeysOnly) this.wake(false);
  }
  takeResize() {
    const now = [this.size.rows, this.size.columns];
    if (now[0] === this.sizeTaken[0] && now[1] === this.sizeTaken[1]) return false;
    this.sizeTaken = now;
    return true;
  }
}
