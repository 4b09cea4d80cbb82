// Many random dialogues, piped through the native program and through its WebAssembly
// build under node: both must write the same bytes and end with the same status, under the
// same environment (NO87 unset, a word, blanks or empty, and NO_COLOR now and then). Then
// the ends a shell sets up: NO87 with bytes that are not UTF-8, a read and writes that fail.
//   node differential.js NATIVE-PROGRAM WASM-SCRIPT [--seed N] [--count N]
// The answers come from a seeded generator, so that a failure names the seed and the
// dialogue that shows it again.
'use strict';
const { spawn } = require('child_process');
const os = require('os');

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
}
const [nativeProgram, wasmScript] = args;
if (!nativeProgram || !wasmScript) {
  console.error('usage: node differential.js NATIVE-PROGRAM WASM-SCRIPT [--seed N] [--count N]');
  process.exit(2);
}
const seed = option('--seed', 20261231) >>> 0;
const count = option('--count', 400);
const secondsPerRun = 30;

// mulberry32: small, fast and the same on every node.
function generator(state) {
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function dialogueMaker(random) {
  const below = (n) => Math.floor(random() * n);
  const pick = (list) => list[below(list.length)];
  const chance = (p) => random() < p;
  const digits = (n, set = '0123456789') => Array.from({ length: n }, () => pick(set)).join('');
  // A choice among makers by weight: [[weight, maker], ...].
  const weighted = (choices) => {
    let r = random() * choices.reduce((sum, [weight]) => sum + weight, 0);
    for (const [weight, make] of choices) if ((r -= weight) < 0) return make();
    return choices[choices.length - 1][1]();
  };

  // Numbers in the forms the reader takes: signs, points anywhere, exponents, blanks
  // inside, type suffixes and the radix forms.
  const decimal = () => {
    let text = digits(1 + below(7));
    if (chance(0.4)) {
      const at = below(text.length + 1);
      text = text.slice(0, at) + '.' + text.slice(at);
    }
    if (chance(0.2)) text = pick(['-', '+', '- ', ' ']) + text;
    if (chance(0.2)) text += pick(['E', 'e', 'D', 'd']) + pick(['', '+', '-']) + digits(below(3));
    if (chance(0.1)) text = text.replace(/(\d)(\d)/, '$1 $2');
    if (chance(0.1)) text += pick(['!', '#', '%', '&', ' !', '%%']);
    return text;
  };
  const radix = () =>
    pick(['&H', '&h', '&O', '&o', '&']) + pick(['', '', '-', '+']) +
    digits(below(10), '0123456789ABCDEFabcdef') + (chance(0.2) ? '&' : '');
  const edge = () =>
    pick(['0', '-0', '000', '0.0', '', '   ', '.', 'E5', '1E-', '-', '+', '3.4028235E38',
      '3.40282357E38', '-3.4028235E38', '1E39', '1E400', '1E-50', '7E-46', '1.5E-45',
      '1.0000000596046447753906251', '&HFFFF', '&H10000', '&H8000&', '&HFFFFFFFF',
      '&H123456789', '40000%', '-32768%', '32767%', '2.5%', '2147483647&', '2147483648&',
      '1' + '0'.repeat(40), '0.' + '0'.repeat(50) + '1', '99999999999999999999999']);
  const refused = () =>
    pick(['abc', '12abc', '$5', '5.5.5', '..5', '5..', '1,000', '1,2', '"7"', '&9', '& H10',
      '5!!', 'x', '1E3E3', '12 34a']);
  // Longer than the 255 characters a line holds: the rest rings the bell.
  const longLine = () =>
    pick([() => digits(200 + below(200)), () => ' '.repeat(250 + below(20)) + digits(3),
      () => '1' + '0'.repeat(300), () => digits(254) + '.' + digits(10)])();
  // Bytes that are keys to the line editor or glyphs of their own: high bytes, code 0, the
  // editing controls (Backspace, Tab, Esc, Ctrl-E and the rest) and, now and then, Ctrl-C.
  const strangeBytes = () => {
    let text = '';
    const n = 1 + below(12);
    for (let i = 0; i < n; i++) {
      text += weighted([
        [4, () => String.fromCharCode(128 + below(128))],
        [3, () => digits(1)],
        [2, () => String.fromCharCode(pick([0, 253, 255, 127, 7, 8, 9, 27, 5, 11, 14, 18, 20, 6, 2]))],
        [1, () => String.fromCharCode(1 + below(31)).replace(/[\x03\r\n]/, 'z')],
        [0.6, () => '\x03'],
      ]);
    }
    return text;
  };
  const anyAnswer = () =>
    weighted([[4, decimal], [1, radix], [2, edge], [2, refused], [1, longLine], [1, strangeBytes]]);

  // The four answers lean towards loans that reach the results, with the answers that
  // end a run early: rate 0, no payments, J 0 and J out of range.
  const capital = () =>
    weighted([[5, () => String(1 + below(1000000))], [1, () => digits(1 + below(3)) + 'E' + below(40)],
      [1, anyAnswer]]);
  const rate = () =>
    weighted([[5, () => (below(2000) / 100).toString()], [1, () => pick(['0', '0.0', '-0', '.0'])],
      [1, () => pick(['1200', '-1200', '1E-9', '99', '1E5'])], [1, anyAnswer]]);
  const paymentCount = () =>
    weighted([[5, () => String(1 + below(600))], [1, () => '0'],
      [1, () => pick(['16383', '16384', '40000', '1E6', '-12', '0.5'])], [1, anyAnswer]]);
  const paymentNumber = () =>
    weighted([[4, () => String(1 + below(600))], [2, () => pick(['0', '0.0', '000', '-0'])],
      [2, () => pick(['-1', '0.5', '100000', '1E30', '-1E30', '16384', '1E-40'])], [2, anyAnswer]]);

  // One answer, after refused ones now and then (the question is asked again).
  const answerTo = (make) => {
    const lines = [];
    while (chance(0.15)) lines.push(refused());
    lines.push(make());
    return lines;
  };
  const lineEnd = () => weighted([[30, () => '\r'], [12, () => '\r\n'], [1, () => '\n'], [2, () => '\n\r']]);

  return () => {
    const lines = [capital, rate, paymentCount, paymentNumber].flatMap(answerTo);
    while (chance(0.1)) lines.push(anyAnswer());  // more than the dialogue reads
    const ending = weighted([[20, () => 'whole'], [2, () => 'no last end'], [2, () => 'early'],
      [1, () => 'cut'], [0.3, () => 'empty']]);
    if (ending === 'empty') return '';
    if (ending === 'early') lines.length = below(lines.length);
    let input = lines.map((line) => line + lineEnd()).join('');
    if (ending === 'no last end') input = input.replace(/[\r\n]+$/, '');
    if (ending === 'cut') input = input.slice(0, below(input.length));
    return input;
  };
}

// The variables a dialogue runs with, from a generator of their own, so that a seed gives
// the same dialogues with or without them. The program echoes NO87 when it holds more than
// blanks (from its first non-blank character); NO_COLOR must change nothing in a pipe.
function environmentMaker(random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  return () => {
    const environment = {};
    if (random() < 0.3) {
      environment.NO87 = pick(['coprocessor', '   ', '', ' ', '  off, please  ', '\tx',
        'NO87=1', '-'.repeat(100)]);
    }
    if (random() < 0.1) environment.NO_COLOR = pick(['1', '']);
    return environment;
  };
}

// The process's environment without the variables the dialogues set themselves.
const baseEnvironment = Object.fromEntries(Object.entries(process.env)
  .filter(([name]) => name !== 'NO87' && name !== 'NO_COLOR'));

// Runs one program with `input` on a pipe; resolves to its output, error output and
// status, or to a note that it had to be stopped.
function run(command, commandArgs, input, environment = {}) {
  return new Promise((resolve) => {
    const child = spawn(command, commandArgs, {
      stdio: ['pipe', 'pipe', 'pipe'], env: { ...baseEnvironment, ...environment },
    });
    const out = [];
    const err = [];
    let stopped = false;
    const timer = setTimeout(() => {
      stopped = true;
      child.kill('SIGKILL');
    }, secondsPerRun * 1000);
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.stdin.on('error', () => {});  // a program that ended before reading all of it
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({
        stdout: Buffer.concat(out),
        stderr: Buffer.concat(err),
        status: stopped ? `stopped after ${secondsPerRun} s` : signal ? `signal ${signal}` : status,
      });
    });
    child.stdin.end(Buffer.from(input, 'latin1'));
  });
}

// How a native run ended, for the tally that shows the dialogues reach every way out.
function ending(transcript) {
  const text = transcript.toString('latin1');
  if (text.includes('*Break*')) return 'break';
  if (text.includes('Input past end of file')) return 'end of input';
  if (/ in module QUENTAL {2}at address/.test(text)) return 'error report';
  if (text.includes('The total interest paid')) return 'results';
  return 'J 0';
}

function shown(bytes, from) {
  return JSON.stringify(bytes.subarray(Math.max(0, from - 60), from + 60).toString('latin1'));
}

function difference(name, expected, actual) {
  if (expected.equals(actual)) return null;
  let at = 0;
  while (at < expected.length && at < actual.length && expected[at] === actual[at]) at++;
  return `  ${name} differs from byte ${at} on (native ${expected.length} bytes, wasm ${actual.length}):\n` +
    `    native: ${shown(expected, at)}\n    wasm:   ${shown(actual, at)}`;
}

// What differs between two runs of one dialogue, one line each; none when they agree.
function differences(native, wasm) {
  const problems = [difference('output', native.stdout, wasm.stdout),
    difference('error output', native.stderr, wasm.stderr)].filter(Boolean);
  if (typeof native.status !== 'number') problems.push(`  the native run: ${native.status}`);
  if (typeof wasm.status !== 'number') problems.push(`  the wasm run: ${wasm.status}`);
  else if (native.status !== wasm.status) {
    problems.push(`  exit status: native ${native.status}, wasm ${wasm.status}`);
  }
  return problems;
}

async function randomDialogues() {
  const next = dialogueMaker(generator(seed));
  const nextEnvironment = environmentMaker(generator(seed ^ 0x5bd1e995));
  const dialogues = Array.from({ length: count }, () => ({ input: next(), environment: nextEnvironment() }));
  const failures = [];
  const endings = {};
  let cursor = 0;
  const worker = async () => {
    while (cursor < dialogues.length) {
      const index = cursor++;
      const { input, environment } = dialogues[index];
      const native = await run(nativeProgram, [], input, environment);
      const wasm = await run(process.execPath, [wasmScript], input, environment);
      const end = ending(native.stdout);
      endings[end] = (endings[end] || 0) + 1;
      const problems = differences(native, wasm);
      if (problems.length > 0) {
        failures.push(`dialogue ${index} of seed ${seed}, environment ${JSON.stringify(environment)}, ` +
          `input ${JSON.stringify(input)}:\n${problems.join('\n')}`);
      }
    }
  };
  const started = Date.now();
  await Promise.all(Array.from({ length: Math.max(1, os.cpus().length) }, worker));
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (failures.length > 0) {
    console.log(failures.slice(0, 10).join('\n'));
    console.log(`random dialogues: ${failures.length} of ${count} differ (seed ${seed}; ` +
      `node ${process.argv[1]} ${nativeProgram} ${wasmScript} --seed ${seed} --count ${count} ` +
      'runs them again)');
    return false;
  }
  const tally = Object.entries(endings).sort().map(([end, n]) => `${n} ${end}`).join(', ');
  const echoed = dialogues.filter(({ environment }) => 'NO87' in environment).length;
  console.log(`random dialogues: ${count} the same in both builds (seed ${seed}, ${seconds} s; ` +
    `ended by ${tally}; ${echoed} with NO87 set)`);
  return true;
}

// The ends a shell sets up around the program ("$@"), the same in both builds. node itself
// ignores SIGPIPE, so the native program is given it ignored too. (A closed standard output
// is left out: node fills it with /dev/null, and the README lists it among what node
// decides.)
const shellCases = [
  ['NO87 holds bytes that are not UTF-8, which reach the program as they are',
    'NO87="$(printf \'  \\351t\\351\\377 \')" exec "$@"'],
  ['standard input is a folder, whose reads fail', 'exec "$@" </'],
  ['standard output is a full device', 'exec "$@" >/dev/full'],
  ['the reader of standard output went away, SIGPIPE ignored',
    'dir=$(mktemp -d) && mkfifo "$dir/fifo" && exec 4<>"$dir/fifo" 5>"$dir/fifo" 4<&- && ' +
    'rm -r "$dir" && trap \'\' PIPE && exec "$@" >&5 5>&-'],
];

async function shellEnds() {
  const input = '220000\r8.2\r360\r12\r';
  const failures = [];
  await Promise.all(shellCases.map(async ([name, script]) => {
    const native = await run('sh', ['-c', script, 'sh', nativeProgram], input);
    const wasm = await run('sh', ['-c', script, 'sh', process.execPath, wasmScript], input);
    const problems = differences(native, wasm);
    if (problems.length > 0) failures.push(`${name}:\n${problems.join('\n')}`);
  }));
  if (failures.length > 0) {
    console.log(failures.join('\n'));
    console.log(`ends set up by a shell: ${failures.length} of ${shellCases.length} differ`);
    return false;
  }
  console.log(`ends set up by a shell: ${shellCases.length} the same in both builds`);
  return true;
}

async function main() {
  const same = [await randomDialogues(), await shellEnds()];
  process.exitCode = same.every(Boolean) ? 0 : 1;
}

main();
