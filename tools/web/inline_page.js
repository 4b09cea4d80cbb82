// Writes the page with every file it names inlined, so that it opens from disk alone: each
// line "@inline NAME" of the template is replaced by the content of the file given as
// NAME=PATH, made safe for the <script> or <style> element it stands in; a WebAssembly file
// (NAME ending in ".wasm") is written in base64, for an element that holds it as data.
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
  // An element's text ends at the first "</script" or "</style"; "<\/" means the same in
  // JavaScript strings and regular expressions, and CSS has no such text.
  return fs.readFileSync(paths.get(name), 'utf8').replace(/<\/(script|style)/gi, '<\\/$1');
});
for (const name of paths.keys())
  if (!used.has(name)) throw new Error(`${template}: no "@inline ${name}" line`);
fs.writeFileSync(output, page);
