// What the page's tests, figures and picture share: a headless Chromium that never outlives
// its use, the page opened from its file on a screen of a given size, its screen read back
// from the terminal's buffer (which may hold a window onto the program's screen), keys
// typed into it, and the example's rows as the terminal tests hold them.
'use strict';
const fs = require('fs');
const path = require('path');
const url = require('url');
const puppeteer = require('puppeteer-core');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Runs `use(browser)` in a browser of its own: closed when `use` ends, however it ends,
// and killed (its whole process group) when it takes longer than `seconds`. Fails if a
// process of the browser is still there afterwards.
async function withBrowser(seconds, use) {
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // CI runs as root, where Chromium's sandbox cannot start.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--window-size=1000,800'],
    defaultViewport: { width: 1000, height: 800 },
  });
  const child = browser.process();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    killGroup(child.pid);
  }, seconds * 1000);
  try {
    return await use(browser);
  } catch (error) {
    throw timedOut ? new Error(`stopped after ${seconds} s: ${error.message}`) : error;
  } finally {
    clearTimeout(timer);
    await Promise.race([browser.close().catch(() => {}), sleep(5000)]);
    // The browser's helpers go a moment after the browser itself.
    for (let waited = 0; waited < 3000 && groupAlive(child.pid); waited += 50) await sleep(50);
    if (groupAlive(child.pid)) {
      killGroup(child.pid);
      throw new Error('the browser was still running after it was closed');
    }
  }
}

// Puppeteer starts the browser as the leader of a process group of its own.
function killGroup(pid) {
  try {
    process.kill(-pid, 'SIGKILL');
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;
  }
}

function groupAlive(pid) {
  try {
    process.kill(-pid, 0);
    return true;
  } catch (error) {
    return false;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Screens the page is tried on: a phone's (touch, two device pixels to a CSS pixel, as
// puppeteer's viewport has it), a small window, and a large one zoomed to 200 %, which
// leaves half its pixels' worth of CSS pixels at twice the device pixels each.
const phone = (width, height) => ({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
const screens = {
  desktop: { width: 1000, height: 800 },
  phoneSE: phone(320, 568),
  phoneUpright: phone(375, 667),
  phoneSideways: phone(667, 375),
  smallWindow: { width: 800, height: 600 },
  zoomed: { width: 1280 / 2, height: 800 / 2, deviceScaleFactor: 2 },
};

// Opens the page from its file in a new tab, focused on the terminal, once the program
// has asked its first question. `screen`: the viewport (screens.desktop by default);
// `reducedMotion`: the user asks for reduced motion; `beforeOpen(page)`: runs before the
// page is opened.
async function openPage(browser, pageFile, { screen = screens.desktop, reducedMotion = false,
  beforeOpen = null } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport(screen);
  if (reducedMotion) {
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  }
  if (beforeOpen) await beforeOpen(page);
  await page.goto(url.pathToFileURL(path.resolve(pageFile)).href);
  await waitForAnswer(page, 13, example.question1);
  await page.evaluate(() => window.quentale.terminal.focus());
  return page;
}

// The screen as the page's terminal holds it: 25 rows of text with their trailing blanks
// dropped, the cursor (row and column from 1), and each cell's colours as 24-bit values
// ("FFFFFF"; a palette colour through the terminal's theme).
function readScreen(page) {
  return page.evaluate(() => {
    const terminal = window.quentale.terminal;
    const buffer = terminal.buffer.active;
    const theme = terminal.options.theme || {};
    const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white',
      'brightBlack', 'brightRed', 'brightGreen', 'brightYellow', 'brightBlue', 'brightMagenta',
      'brightCyan', 'brightWhite'];
    const hex = (value) => value.toString(16).toUpperCase().padStart(6, '0');
    const themed = (name) => (theme[name] || `no theme colour ${name}`).replace('#', '').toUpperCase();
    const colour = (cell, isRGB, isPalette, get, fallback) => {
      if (isRGB.call(cell)) return hex(get.call(cell));
      if (isPalette.call(cell)) {
        const index = get.call(cell);
        return index < 16 ? themed(names[index]) : `palette ${index}`;
      }
      return themed(fallback);
    };
    const rows = [];
    const colours = [];
    for (let y = 0; y < terminal.rows; y++) {
      const line = buffer.getLine(buffer.baseY + y);
      let text = '';
      const row = [];
      for (let x = 0; x < terminal.cols; x++) {
        const cell = line.getCell(x);
        text += cell.getChars() || ' ';
        row.push({
          fg: colour(cell, cell.isFgRGB, cell.isFgPalette, cell.getFgColor, 'foreground'),
          bg: colour(cell, cell.isBgRGB, cell.isBgPalette, cell.getBgColor, 'background'),
        });
      }
      rows.push(text.replace(/ +$/, ''));
      colours.push(row);
    }
    return {
      rows, colours, columns: terminal.cols,
      cursor: [buffer.cursorY + 1, buffer.cursorX + 1],
    };
  });
}

async function rows(page) {
  return (await readScreen(page)).rows;
}

// Waits until row `row` (from 1) reads `text` exactly, trailing blanks aside.
async function waitForRow(page, row, text, seconds = 10) {
  await waitForText(page, row, text, null, seconds);
}

// Waits until row `row` of the screen reads `text` with the cursor after its first
// `beforeCursor` characters, as the terminal shows it: all of it on 80 columns; on fewer,
// the window that starts at column 1 and reaches only as far right as the cursor needs. The
// terminal's rows are the screen's (a window of 25 rows starts on the first).
async function waitForAnswer(page, row, text, beforeCursor = text.length, seconds = 10) {
  await waitForText(page, row, text, beforeCursor + 1, seconds);
}

async function waitForText(page, row, text, cursorColumn, seconds) {
  try {
    await page.waitForFunction((y, full, column) => {
      const q = window.quentale;
      if (!q || !q.terminal) return false;
      const terminal = q.terminal;
      const buffer = terminal.buffer.active;
      let want = full.replace(/ +$/, '');
      if (column !== null) {
        const left = Math.max(1, column - terminal.cols + 1);
        want = full.slice(left - 1, left - 1 + terminal.cols).replace(/ +$/, '');
        if (buffer.cursorX !== column - left || buffer.cursorY !== y - 1) return false;
      }
      const line = buffer.getLine(buffer.baseY + y - 1);
      return line !== undefined && line.translateToString(false).replace(/ +$/, '') === want;
    }, { timeout: seconds * 1000, polling: 10 }, row, text, cursorColumn);
  } catch (error) {
    const now = await rows(page).catch(() => []);
    throw new Error(`row ${row} never read ${JSON.stringify(text)}` +
      `${cursorColumn !== null ? ` (or its window) with the cursor on column ${cursorColumn}` : ''}` +
      `; the screen:\n${now.map((r, i) => `${String(i + 1).padStart(2)}|${r}`).join('\n')}`);
  }
}

// Waits until the program has ended and the page says so.
async function waitForEnd(page, seconds = 10) {
  await page.waitForFunction(() => window.quentale.state === 'ended',
    { timeout: seconds * 1000, polling: 10 });
}

// Each character as a key of its own, the way a person types.
async function typeKeys(page, text) {
  for (const character of text) await page.keyboard.type(character);
}

async function press(page, key, modifier) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  if (modifier) await page.keyboard.up(modifier);
}

// The example's answers, questions and final screen, read from the terminal tests' own
// header, so that both kinds of test hold the program to the same rows.
function readExample() {
  const header = fs.readFileSync(path.join(__dirname, '..', 'support', 'example_screen.h'), 'latin1');
  const literals = (text) =>
    [...text.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1].replace(/\\(x[0-9a-fA-F]{2}|.)/g,
      (all, escape) => (escape[0] === 'x' ? String.fromCharCode(parseInt(escape.slice(1), 16)) :
        { n: '\n', r: '\r', t: '\t' }[escape] || escape)));
  const constant = (name) => {
    const m = new RegExp(`${name}\\s*=([\\s\\S]*?);\\n`).exec(header);
    if (!m) throw new Error(`tests/support/example_screen.h holds no ${name}`);
    return literals(m[1]);
  };
  const screen = constant('kExampleScreen');
  if (screen.length !== 25) throw new Error(`the example's screen has ${screen.length} rows, not 25`);
  return {
    answers: constant('kExampleAnswers').join('').split('\n').filter((a) => a !== ''),
    question1: constant('kQuestion1').join(''),
    question2: constant('kQuestion2').join(''),
    question3: constant('kQuestion3').join(''),
    questionJ: constant('kQuestionJ').join(''),
    screen,
  };
}

const example = readExample();

let axeSource = null;
// The accessibility engine's violations of the page as it stands, or of the part of it that
// `context` selects, against WCAG 2.1 A and AA and the engine's best practices.
async function axeViolations(page, context = null) {
  if (!axeSource) {
    axeSource = fs.readFileSync(path.join(path.dirname(require.resolve('axe-core')), 'axe.min.js'), 'utf8');
  }
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  return page.evaluate(async (selector) => {
    const results = await window.axe.run(selector ? { include: [selector] } : document,
      { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] });
    return results.violations.map((v) =>
      `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, context);
}


module.exports = {
  withBrowser, openPage, screens, readScreen, rows, waitForRow, waitForAnswer, waitForEnd, typeKeys,
  press, sleep, example, axeViolations,
};
