// The page on other screens, for page_test.js to run: phones held upright and sideways, a
// small window and a zoomed one, where the row answered and the cursor stay in view and
// legible and the page never scrolls sideways; a phone turned during an answer; the touch
// keys and their bytes; the first frames' red; the cursor's blink and the bell, with and
// without reduced motion.
'use strict';
const assert = require('assert/strict');
const {
  screens, readScreen, waitForAnswer, typeKeys, press, sleep, example,
} = require('./browser');
const {
  keyPrompt, answer, answerTheLoan, expectTheExampleScreen, expectEnded,
} = require('./dialogue');

const red = 'rgb(170, 0, 0)';
const white = 'rgb(255, 255, 255)';

// How the page lies on its screen: the terminal's cells, whether the note that only part of
// the screen fits shows, whether the page can scroll sideways, and whether the cursor's cell
// lies inside the visual viewport.
function layout(page) {
  return page.evaluate(() => {
    const terminal = window.quentale.terminal;
    const screen = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    const cell = { width: screen.width / terminal.cols, height: screen.height / terminal.rows };
    const buffer = terminal.buffer.active;
    const x = screen.left + buffer.cursorX * cell.width;
    const y = screen.top + buffer.cursorY * cell.height;
    const view = window.visualViewport;
    const root = document.documentElement;
    const keys = document.getElementById('keys');
    return {
      columns: terminal.cols,
      rows: terminal.rows,
      cellHeight: cell.height,
      note: !document.getElementById('part').hidden,
      keys: keys.getBoundingClientRect().height > 0,
      sideways: root.scrollWidth > root.clientWidth || window.scrollX !== 0,
      cursorInView: x >= view.offsetLeft && x + cell.width <= view.offsetLeft + view.width + 0.5 &&
        y >= view.offsetTop && y + cell.height <= view.offsetTop + view.height + 0.5,
    };
  });
}

async function expectInView(page) {
  const now = await layout(page);
  assert.ok(now.cursorInView, 'the cursor outside the visual viewport');
  assert.ok(!now.sideways, 'the page scrolls sideways');
  assert.ok(now.cellHeight >= 12, `cells ${now.cellHeight} px high`);
}

// The whole screen shows where 80 columns fit at 12 px a row; elsewhere a window of legible
// cells, and the note.
async function expectFit(page, whole, touch) {
  const now = await layout(page);
  assert.equal(now.rows, 25);
  if (whole) assert.equal(now.columns, 80);
  else assert.ok(now.columns < 80 && now.columns >= 40, `${now.columns} columns`);
  assert.equal(now.note, !whole, 'the note that only part of the screen fits');
  assert.equal(now.keys, touch, 'the touch keys shown');
  await expectInView(page);
}

// The page's colour at a point of its terminal, from what is painted there last: the last
// element, in the document's order, that holds the point and has a background.
function colourSampler() {
  const colourAt = (frame, x, y) => {
    let found = null;
    for (const element of [frame, ...frame.querySelectorAll('*')]) {
      const box = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) continue;
      if (style.visibility !== 'visible' || style.opacity === '0') continue;
      if (style.backgroundColor !== 'rgba(0, 0, 0, 0)') found = style.backgroundColor;
    }
    return found;
  };
  window.frames_ = [];
  window.sampleFrames = () => {
    window.frames_ = [];
    const sample = () => {
      const frame = document.getElementById('terminal');
      const box = frame && frame.getBoundingClientRect();
      if (box && box.width > 0 && box.height > 0) {
        const points = [[0.5, 0.5], [0.05, 0.05], [0.95, 0.95], [0.3, 0.7]];
        window.frames_.push(points.map(([fx, fy]) =>
          colourAt(frame, box.left + fx * box.width, box.top + fy * box.height)));
      }
      if (window.frames_.length < 300) requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  };
  window.sampleFrames();
}

async function expectRedFrames(page, when) {
  const frames = await page.evaluate(() => window.frames_);
  assert.ok(frames.length > 0, `no frame sampled ${when}`);
  frames.forEach((colours, i) =>
    assert.deepEqual(colours, colours.map(() => 'rgb(170, 0, 0)'), `frame ${i + 1} ${when}`));
}

// The touch keys: each button's text or name, the bytes it sends (those of the key on a
// terminal, as xterm sends them), and the key as puppeteer names it.
const touchKeys = [
  ['Esc', '\x1b', 'Escape'], ['Left', '\x1b[D', 'ArrowLeft'], ['Right', '\x1b[C', 'ArrowRight'],
  ['Home', '\x1b[H', 'Home'], ['End', '\x1b[F', 'End'], ['Ins', '\x1b[2~', 'Insert'],
  ['Del', '\x1b[3~', 'Delete'], ['Tab', '\t', 'Tab'], ['Enter', '\r', 'Enter'],
  ['Ctrl-C', '\x03', 'KeyC', 'Control'],
];

// Taps the touch key named `name`; the bytes it sent, and whether the terminal kept the focus.
async function tap(page, name) {
  const button = await page.evaluateHandle((wanted) => [...document.querySelectorAll('#keys button')]
    .find((b) => (b.getAttribute('aria-label') || b.textContent) === wanted), name);
  assert.ok(button.asElement(), `no touch key ${name}`);
  const before = await page.evaluate(() => window.sent.length);
  const box = await button.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction((n) => window.sent.length > n, { timeout: 2000 }, before);
  return page.evaluate((n) => ({
    bytes: window.sent.slice(n).join(''),
    focused: document.activeElement === window.quentale.terminal.textarea,
  }), before);
}

const recordSent = (page) => page.evaluate(() => {
  window.sent = [];
  window.quentale.terminal.onData((data) => window.sent.push(data));
});

// The cursor's look, sampled for `ms`: the shape drawn over the cell (its colour, height in
// cells, whether it stands on the cell's bottom, and the opacities it took) and the colours
// of the cell itself.
async function sampleCursor(page, ms) {
  const samples = [];
  for (let waited = 0; waited < ms; waited += 50) {
    samples.push(await page.evaluate(() => {
      const cursor = document.querySelector('#terminal .xterm-cursor');
      if (!cursor) return null;
      const shape = getComputedStyle(cursor, '::after');
      const cell = getComputedStyle(cursor);
      return {
        shape: shape.backgroundColor, opacity: shape.opacity,
        height: parseFloat(shape.height) / cursor.getBoundingClientRect().height,
        onTheBottom: shape.position === 'absolute' && shape.bottom === '0px',
        cell: cell.backgroundColor, text: cell.color,
      };
    }));
    await sleep(50);
  }
  return samples.filter((s) => s !== null);
}

const screenCases = [
  ['a phone of 320 x 568 held upright', screens.phoneSE, false],
  ['a phone of 375 x 667 held upright', screens.phoneUpright, false],
  ['a phone of 667 x 375 held sideways', screens.phoneSideways, true],
  ['a window of 800 x 600', screens.smallWindow, true],
  ['a window of 1280 x 800 at 200 % zoom', screens.zoomed, true],
];

module.exports = [
  ...screenCases.map(([what, screen, whole]) => [
    `on ${what} the row answered and the cursor stay in view, legible, the page never ` +
    'scrolls sideways, and the example ends on its screen',
    async (page) => {
      await expectFit(page, whole, Boolean(screen.hasTouch));
      await answerTheLoan(page, example.answers, expectInView);
      await answer(page, 20, example.questionJ, example.answers[3], expectInView);
      await expectTheExampleScreen(page);
      await expectEnded(page, 0);
      await expectInView(page);
    },
    { screen }]),

  ['a phone turned during an answer shows the whole screen, and part of it again, with the ' +
    'answer; turned after the end it keeps the cells', async (page) => {
    const capital = example.answers[0];
    await expectFit(page, false, true);
    await typeKeys(page, capital.slice(0, 3));
    await waitForAnswer(page, 13, example.question1 + capital.slice(0, 3));
    await page.setViewport(screens.phoneSideways);
    await page.waitForFunction(() => window.quentale.terminal.cols === 80);
    await waitForAnswer(page, 13, example.question1 + capital.slice(0, 3));
    assert.deepEqual((await readScreen(page)).rows.slice(0, 2).map((r) => r.trim()),
      ['Q U E N T A L E   C A L C U L A T I O N S', '-'.repeat(41)]);
    await expectFit(page, true, true);
    await typeKeys(page, capital.slice(3));
    await waitForAnswer(page, 13, example.question1 + capital);
    await page.setViewport(screens.phoneUpright);
    await page.waitForFunction(() => window.quentale.terminal.cols < 80);
    await waitForAnswer(page, 13, example.question1 + capital);
    await expectFit(page, false, true);
    await press(page, 'Enter');
    await answer(page, 14, example.question2, example.answers[1], expectInView);
    await answer(page, 15, example.question3, example.answers[2]);
    await answer(page, 20, example.questionJ, example.answers[3], expectInView);
    await expectTheExampleScreen(page);
    const ended = await readScreen(page);
    await page.setViewport(screens.phoneSideways);
    await page.waitForFunction(() => document.documentElement.clientWidth === 667);
    await sleep(100);
    const turned = await readScreen(page);
    assert.deepEqual([turned.columns, turned.rows], [ended.columns, ended.rows]);
    assert.ok(!(await layout(page)).sideways, 'the page scrolls sideways');
  }, { screen: screens.phoneUpright }],

  ['a tap brings the keyboard with an Enter key, and each touch key sends its key\'s bytes ' +
    'and edits as it does, the terminal keeping the focus', async (page) => {
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#terminal');
    assert.deepEqual(await page.evaluate(() => {
      const input = window.quentale.terminal.textarea;
      return [document.activeElement === input, input.getAttribute('inputmode'),
        input.getAttribute('enterkeyhint')];
    }), [true, 'text', 'enter']);
    await recordSent(page);
    const sent = new Map();
    const tapped = async (name) => {
      const { bytes, focused } = await tap(page, name);
      assert.ok(focused, `the touch key ${name} took the focus`);
      sent.set(name, bytes);
    };
    const q1 = example.question1;
    await typeKeys(page, '123');
    await tapped('Home');
    await typeKeys(page, '9');
    await waitForAnswer(page, 13, `${q1}923`, q1.length + 1);
    await tapped('End');
    await typeKeys(page, '4');
    await tapped('Left');
    await tapped('Left');
    await tapped('Del');
    await waitForAnswer(page, 13, `${q1}924`, q1.length + 2);
    await tapped('Ins');
    await typeKeys(page, '5');
    await waitForAnswer(page, 13, `${q1}9254`, q1.length + 3);
    await tapped('Right');
    await waitForAnswer(page, 13, `${q1}9254`);
    await tapped('Tab');
    await waitForAnswer(page, 13, `${q1}9254    `);
    await tapped('Esc');
    await waitForAnswer(page, 13, q1);
    await typeKeys(page, example.answers[0]);
    await tapped('Enter');
    await waitForAnswer(page, 14, example.question2);
    await typeKeys(page, '8');
    await tapped('Ctrl-C');
    await page.waitForFunction((prompt) => {
      const buffer = window.quentale.terminal.buffer.active;
      return buffer.getLine(buffer.baseY + 14).translateToString(true) === prompt;
    }, { timeout: 5000 }, keyPrompt);
    const screen = await readScreen(page);
    assert.ok(screen.rows[13].endsWith('8*Break*'), screen.rows[13]);
    // The bytes of each touch key, and those xterm sends for the key itself.
    await sleep(500);
    const keysSent = new Map();
    for (const [name, , key, modifier] of touchKeys) {
      await page.evaluate(() => { window.sent = []; });
      await press(page, key, modifier);
      await page.waitForFunction(() => window.sent.length > 0, { timeout: 2000 });
      keysSent.set(name, await page.evaluate(() => window.sent.join('')));
    }
    for (const [name, bytes] of touchKeys) {
      assert.equal(JSON.stringify(sent.get(name)), JSON.stringify(bytes), `the touch key ${name}`);
      assert.equal(JSON.stringify(keysSent.get(name)), JSON.stringify(bytes), `the key ${name}`);
    }
  }, { screen: screens.phoneSideways }],

  ['the terminal is red from its first frame, at opening and at a run again', async (page) => {
    await expectRedFrames(page, 'at opening');
    await answerTheLoan(page);
    await answer(page, 20, example.questionJ, '0');
    await expectEnded(page, 0);
    await page.evaluate(() => window.sampleFrames());
    await page.click('#again');
    await waitForAnswer(page, 13, example.question1);
    await expectRedFrames(page, 'at a run again');
  }, { beforeOpen: (page) => page.evaluateOnNewDocument(colourSampler) }],

  ...[false, true].map((reducedMotion) => [
    `${reducedMotion ? 'with reduced motion the cursor is steady and the bell a steady outline' :
      'the cursor blinks between its shape in the text\'s colour and the cell, and the bell flashes'}`,
    async (page) => {
      const frame = await page.$('#terminal');
      const underline = await sampleCursor(page, 1300);
      await press(page, 'Insert');
      await page.waitForSelector('#terminal .xterm-cursor-block');
      const block = await sampleCursor(page, 300);
      for (const [samples, height] of [[underline, [0.05, 0.15]], [block, [0.5, 0.5]]]) {
        assert.ok(samples.length > 0, 'no cursor drawn');
        for (const sample of samples) {
          assert.equal(sample.cell, red, 'the cell under the cursor');
          assert.equal(sample.text, white, 'the text under the cursor');
          assert.equal(sample.shape, white, 'the cursor\'s shape');
          assert.ok(sample.onTheBottom, 'the cursor\'s shape is not on the cell\'s bottom');
          assert.ok(sample.height >= height[0] - 0.01 && sample.height <= height[1] + 0.01,
            `the cursor's shape ${sample.height} of the cell high`);
        }
      }
      const opacities = new Set(underline.map((s) => s.opacity));
      assert.deepEqual([...opacities].sort(), reducedMotion ? ['1'] : ['0', '1']);
      // Up sounds the bell.
      await page.evaluate(() => {
        window.bells = [];
        const element = document.getElementById('terminal');
        new MutationObserver(() => window.bells.push(element.className))
          .observe(element, { attributes: true, attributeFilter: ['class'] });
      });
      await press(page, 'ArrowUp');
      await sleep(500);
      const look = () => frame.evaluate((element) => {
        const style = getComputedStyle(element);
        return { background: style.backgroundColor, outline: style.outlineStyle };
      });
      const classes = await page.evaluate(() => window.bells);
      if (reducedMotion) {
        assert.deepEqual(await look(), { background: red, outline: 'solid' });
        assert.ok(!classes.some((c) => c.split(' ').includes('bell')), 'the bell flashed');
        await typeKeys(page, '1');
        assert.deepEqual(await look(), { background: red, outline: 'none' });
      } else {
        assert.ok(classes.some((c) => c.split(' ').includes('bell')), 'the bell did not flash');
        assert.deepEqual(await look(), { background: red, outline: 'none' });
      }
    },
    { reducedMotion }]),
];
