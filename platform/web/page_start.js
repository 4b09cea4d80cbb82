// The page's first script after page_fit.js: it chooses the terminal's cells for the page
// and starts the first program on them, with the program's WebAssembly held by the page in
// base64, while the terminal emulator's script is still to be read and run, so that the
// program has written its first screen by the time the terminal is made. The program's side
// (page_program.js) runs in a worker of its own, made from the page's text (no file is
// fetched); where no worker can be had, on the page itself, behind a channel. page.js takes
// `opening`: `fit` (the TerminalFit), `plan` (the cells chosen) and `programs`, the way to
// the program's side: post(message) and the handler onmessage.
'use strict';
const opening = (() => {
  const text = (id) => document.getElementById(id).textContent;
  const base64 = text('program').trim();
  let wasm;
  if (typeof Uint8Array.fromBase64 === 'function') {
    wasm = Uint8Array.fromBase64(base64);
  } else {
    const binary = atob(base64);
    wasm = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) wasm[i] = binary.charCodeAt(i);
  }
  const side = `${text('program-script')}\n${text('program-side')}\n`;
  // What is posted before that side says it has started is kept, to be sent again to the
  // page's own side if the worker cannot start; and what it says before page.js listens is
  // kept for page.js.
  let kept = [];
  let heard = [];
  let listener = null;
  const programs = {
    post: (message) => {
      if (kept) kept.push(message);
      port.postMessage(message);
    },
    set onmessage(handler) {
      listener = handler;
      for (const message of heard) listener(message);
      heard = null;
    },
  };
  let port = null;
  const listen = (to) => {
    port = to;
    port.onmessage = ({ data }) => {
      if (data.ready) kept = null;
      else if (listener) listener(data);
      else heard.push(data);
    };
  };
  const onThePage = () => {
    const channel = new MessageChannel();
    listen(channel.port1);
    new Function('port', `${side}servePrograms(port);`)(channel.port2);
    for (const message of kept) port.postMessage(message);
  };
  try {
    const worker = new Worker(URL.createObjectURL(new Blob([`${side}servePrograms(self);\n`],
      { type: 'text/javascript' })));
    listen(worker);
    worker.onerror = (event) => {
      if (!kept) return;
      event.preventDefault();
      worker.terminate();
      onThePage();
    };
  } catch (error) {
    onThePage();
  }
  const fit = new TerminalFit(document.getElementById('terminal'), document.getElementById('part'),
    TerminalFit.fontFamily);
  const plan = fit.plan();
  programs.post({ wasm });
  programs.post({ run: 1, rows: plan.rows, columns: plan.columns });
  return { fit, plan, programs };
})();
