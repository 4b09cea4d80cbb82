// The first of the page's scripts: it hands the program's WebAssembly (held by the page in
// base64, element #program) to the browser to compile while the terminal emulator's script
// is still being read and run, so that the program is ready by the time the terminal is.
// page.js makes each run's instance from the one compiled module.
'use strict';
// The bytes of a WebAssembly module the page holds in base64, in the element of that id
// (page_schedule.js reads the schedule's with it too).
function moduleBytes(id) {
  const text = document.getElementById(id).textContent.trim();
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
const programModule = WebAssembly.compile(moduleBytes('program'));
