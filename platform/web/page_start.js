// The first of the page's scripts: it hands the program's WebAssembly (held by the page in
// base64, element #program) to the browser to compile while the terminal emulator's script
// is still being read and run, so that the program is ready by the time the terminal is.
// page.js makes each run's instance from the one compiled module.
'use strict';
const programModule = (() => {
  const text = document.getElementById('program').textContent.trim();
  let bytes;
  if (typeof Uint8Array.fromBase64 === 'function') {
    bytes = Uint8Array.fromBase64(text);
  } else {
    const binary = atob(text);
    bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  }
  return WebAssembly.compile(bytes);
})();
