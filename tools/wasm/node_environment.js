// The process's environment for the node build (--pre-js): emscripten's getenv knows only
// defaults of its own (USER, PATH, HOME, LANG C.UTF-8 and a few more), so before the
// program starts they are replaced by the variables node was started with. The values go
// to the program as bytes, one character each: on Linux the bytes of /proc/self/environ as
// they are, elsewhere node's text of each variable written out as UTF-8 again.
//
// TERM alone is held back. Node gives the program none of what a full screen needs (the
// terminal's modes, its size, a wait for keys that can time out), so on a terminal the
// program must see one that cannot place its cursor, and it shows plain lines there.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var entries;
  try {
    entries = require('fs').readFileSync('/proc/self/environ').toString('latin1').split('\0');
  } catch (error) {
    entries = Object.keys(process.env).map(function (name) {
      return Buffer.from(name + '=' + process.env[name], 'utf8').toString('latin1');
    });
  }
  // A name set to undefined stays unset, whatever emscripten's default for it.
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function (name) {
    ENV[name] = undefined;
  });
  entries.forEach(function (entry) {
    var at = entry.indexOf('=');
    if (at > 0) ENV[entry.slice(0, at)] = entry.slice(at + 1);
  });
  ENV['TERM'] = undefined;
});
