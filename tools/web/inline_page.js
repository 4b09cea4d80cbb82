// Writes the page with every file it names inlined, so that it opens from disk alone: each
// line "@inline NAME" of the template is replaced by the content of the file given as
// NAME=PATH, made safe for the <script> or <style> element it stands in; a WebAssembly file
// (NAME ending in ".wasm") is written in base64, for an element that holds it as data; a
// bundled JavaScript module (NAME ending in ".mjs", its one export statement at its end) is
// written as a plain script that declares its exports as constants, run where it stands.
//   node inline_page.js TEMPLATE OUTPUT NAME=PATH...
'use strict';
const fs = require('fs');

const [template, output, ...files] = process.argv.slice(2);
const paths = new Map(files.map((argument) => {
  const at = argument.indexOf('=');
  return [argument.slice(0, at), argument.slice(at + 1)];
}));
const used = new Set();
const inline = /^[ \t]*@inline (\S+)[ \t]*$/gm;
const page = fs.readFileSync(template, 'utf8').replace(inline, (_, name) => {
  if (!paths.has(name)) throw new Error(`${template}: no file given for "@inline ${name}"`);
  used.add(name);
  if (name.endsWith('.wasm')) return fs.readFileSync(paths.get(name)).toString('base64');
  let text = fs.readFileSync(paths.get(name), 'utf8');
  if (name.endsWith('.mjs')) text = moduleAsScript(name, text);
  // An element's text ends at the first "</script" or "</style"; "<\/" means the same in
  // JavaScript strings and regular expressions, and CSS has no such text.
  return text.replace(/<\/(script|style)/gi, '<\\/$1');
});
// "...;export{a as A,b};" becomes "const {A, b} = (() => {'use strict'; ...; return {A: a,
// b: b};})();": a module's scope and strictness, its exports bound where the page's other
// scripts see them. A module that imports, or whose export is not that one statement at its
// end, is refused rather than guessed at.
function moduleAsScript(name, text) {
  const body = text.replace(/\n\/\/# sourceMappingURL=\S*\s*$/, '').trimEnd();
  const end = /export\s*\{([^}]*)\};?$/.exec(body);
  const before = end ? body.slice(0, end.index) : '';
  if (!end || /\bexport\s*[{*]|\bimport\s*[{*"'(]|\bimport\.meta\b/.test(before)) {
    throw new Error(`${name}: not a bundled module whose one export ends it`);
  }
  const exports = end[1].split(',').map((item) => {
    const [local, exported = local] = item.trim().split(/\s+as\s+/);
    return { local, exported };
  });
  const bound = exports.map((e) => `${e.exported}: ${e.local}`).join(', ');
  return `const { ${exports.map((e) => e.exported).join(', ')} } = (() => {'use strict';\n` +
    `${before}\nreturn { ${bound} };\n})();`;
}

for (const name of paths.keys())
  if (!used.has(name)) throw new Error(`${template}: no "@inline ${name}" line`);
fs.writeFileSync(output, page);
