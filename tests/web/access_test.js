// The page by ear, by keyboard alone and with the clipboard, for page_test.js to run: the
// accessibility engine axe-core finds nothing at the first question, mid-answer and after
// the end; the live region's lines, joined, are the piped transcript's; the screen's rows are
// in the accessibility tree; Tab and Shift+Tab leave the terminal; paste types the clipboard
// as keys; Ctrl+C copies a selection.
'use strict';
const assert = require('assert/strict');
const {
  rows, waitForRow, waitForAnswer, typeKeys, press, sleep, example, axeViolations,
} = require('./browser');
const { answer, answerTheLoan, expectTheExampleScreen, expectEnded } = require('./dialogue');

// The piped transcript's lines for the example, trailing blanks dropped: the title, which
// the last line end scrolls off the screen, and the screen's rows.
const title = `${' '.repeat(15)}Q U E N T A L E   C A L C U L A T I O N S`;
const transcript = [title, ...example.screen];
const banner = transcript.slice(0, 11);

// Every element the live region receives, in order, from before the page's scripts run.
function recordAnnouncements(page) {
  return page.evaluateOnNewDocument(() => {
    window.announced = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        if (change.target.id !== 'lines') continue;
        for (const node of change.addedNodes) window.announced.push(node.textContent);
      }
    }).observe(document, { subtree: true, childList: true });
  });
}

// The announcements joined give `lines` (the empty ones aside), each once and in order: a
// line is one announcement, or two (a question, then its answer once it is ended).
async function expectAnnounced(page, lines) {
  const said = await page.evaluate(() => window.announced);
  const shown = `\n${said.map((s) => JSON.stringify(s)).join('\n')}`;
  let next = 0;
  for (const line of lines.map((l) => l.trimEnd()).filter((l) => l !== '')) {
    if ((said[next] || '').trimEnd() === line) {
      next += 1;
    } else if (next + 1 < said.length && (said[next] + said[next + 1]).trimEnd() === line) {
      next += 2;
    } else {
      assert.fail(`the line ${JSON.stringify(line)} was not announced next; announced:${shown}`);
    }
  }
  assert.equal(next, said.length, `more was announced than the lines:${shown}`);
}

const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  if (element === window.quentale.terminal.textarea) return 'terminal';
  return element && element !== document.body ? element.id || element.tagName : 'nothing';
});

// Fills the clipboard with `text`, copied from an element of the test's own.
async function fillClipboard(page, text) {
  const copied = await page.evaluate((value) => {
    const area = document.createElement('textarea');
    area.value = value;
    document.body.append(area);
    area.select();
    const done = document.execCommand('copy');
    area.remove();
    window.quentale.terminal.focus();
    return done;
  }, text);
  assert.ok(copied, 'the test could not fill the clipboard');
}

// The key that pastes, with its modifiers held.
async function pasteKey(page, modifiers) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press('KeyV', { commands: ['Paste'] });
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
}

async function copyKey(page, modifiers) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press('KeyC');
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
}

// The text of the screen's rows in the accessibility tree, in the tree's order.
async function rowsInTheTree(page) {
  const terminal = await page.$('#terminal');
  const tree = await page.accessibility.snapshot({ root: terminal, interestingOnly: false });
  const texts = [];
  const walk = (node) => {
    if (node.role === 'StaticText' && node.name) texts.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return { name: tree.name, text: words(texts.join(' ')) };
}

const words = (text) => text.replace(/[\s\u00a0]+/g, ' ').trim();

const noViolations = async (page, when) => assert.deepEqual(await axeViolations(page), [], when);

module.exports = [
  ['axe-core finds nothing to fault at the first question, mid-answer and after the end; the ' +
    'page has a main heading and the terminal a name', async (page) => {
    await noViolations(page, 'at the first question');
    await typeKeys(page, '2200');
    await waitForAnswer(page, 13, `${example.question1}2200`);
    await noViolations(page, 'mid-answer');
    await typeKeys(page, example.answers[0].slice(4));
    await press(page, 'Enter');
    await answer(page, 14, example.question2, example.answers[1]);
    await answer(page, 15, example.question3, example.answers[2]);
    await answer(page, 20, example.questionJ, example.answers[3]);
    await expectEnded(page, 0);
    await noViolations(page, 'after the end');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('h1')]
      .map((h) => h.textContent)), ['quentale, a loan repayment calculator']);
    assert.equal((await rowsInTheTree(page)).name, 'The calculator\'s screen');
  }],

  ['the example typed key by key is announced line by line, each answer once it is ended, ' +
    'and its rows are in the accessibility tree in order', async (page) => {
    await answerTheLoan(page);
    await answer(page, 20, example.questionJ, example.answers[3]);
    await expectTheExampleScreen(page);
    await expectAnnounced(page, transcript);
    const { text } = await rowsInTheTree(page);
    let from = 0;
    for (const line of example.screen.filter((l) => l !== '').map(words)) {
      const at = text.indexOf(line, from);
      assert.ok(at >= 0, `the row ${JSON.stringify(line)} is not in the tree after the rows before it`);
      from = at + line.length;
    }
  }, { beforeOpen: recordAnnouncements }],

  ['a refused answer, an error report with its key prompt and a break are announced as the ' +
    'piped transcript has them', async (page) => {
    await answer(page, 13, example.question1, 'abc');
    await answer(page, 16, '? ', example.answers[0]);
    await waitForAnswer(page, 17, example.question2);
    await sleep(100);
    await expectAnnounced(page, [...banner, `${example.question1}abc`, 'Redo from start',
      `? ${example.answers[0]}`, example.question2]);
    // A rate of 0: the report and the key prompt, then "*Break*" in a run of its own.
    await answer(page, 17, example.question2, '0');
    await answer(page, 18, example.question3, example.answers[2]);
    await waitForRow(page, 22, 'Hit any key to return to system');
    await sleep(100);
    const screen = await rows(page);
    await expectAnnounced(page, [...banner, `${example.question1}abc`, 'Redo from start',
      `? ${example.answers[0]}`, ...screen.slice(16, 22)]);
    assert.match(screen[19], /^Overflow in module QUENTAL {2}at address [0-9A-F]{4}:[0-9A-F]{4}$/);
    await sleep(400);
    await typeKeys(page, 'x');
    await expectEnded(page, 0);
    await page.evaluate(() => { window.announced = []; });
    await typeKeys(page, 'x');
    await waitForAnswer(page, 13, example.question1);
    await typeKeys(page, '12');
    await waitForAnswer(page, 13, `${example.question1}12`);
    await press(page, 'KeyC', 'Control');
    await waitForRow(page, 14, 'Hit any key to return to system');
    await sleep(100);
    await expectAnnounced(page, [...banner, `${example.question1}12*Break*`,
      'Hit any key to return to system']);
  }, { beforeOpen: recordAnnouncements }],

  ['Shift+Tab leaves the running program\'s terminal, typing nothing and with no bell; after ' +
    'the end Tab goes to "Run again", with a focus ring, and Shift+Tab back', async (page) => {
    await page.evaluate(() => {
      window.sent = [];
      window.quentale.terminal.onData((data) => window.sent.push(data));
      window.bells = 0;
      const frame = document.getElementById('terminal');
      new MutationObserver(() => { if (frame.classList.contains('bell')) window.bells += 1; })
        .observe(frame, { attributes: true, attributeFilter: ['class'] });
    });
    await typeKeys(page, '22');
    await waitForAnswer(page, 13, `${example.question1}22`);
    await press(page, 'Tab', 'Shift');
    assert.notEqual(await focused(page), 'terminal', 'Shift+Tab kept the focus in the terminal');
    await sleep(200);
    assert.deepEqual(await page.evaluate(() => [window.sent.join(''), window.bells]), ['22', 0]);
    await waitForAnswer(page, 13, `${example.question1}22`);
    // A click brings the focus back, and the answer goes on.
    await page.click('#terminal');
    assert.equal(await focused(page), 'terminal');
    await typeKeys(page, example.answers[0].slice(2));
    await press(page, 'Enter');
    await answer(page, 14, example.question2, example.answers[1]);
    await answer(page, 15, example.question3, example.answers[2]);
    await answer(page, 20, example.questionJ, '0');
    await expectEnded(page, 0);
    await press(page, 'Tab');
    assert.equal(await focused(page), 'again');
    const ring = await page.$eval('#again', (button) => {
      const style = getComputedStyle(button);
      return [style.outlineStyle, parseFloat(style.outlineWidth) >= 2];
    });
    assert.deepEqual(ring, ['solid', true], 'the focus ring of "Run again"');
    await press(page, 'Tab', 'Shift');
    assert.equal(await focused(page), 'terminal');
    assert.deepEqual(await page.evaluate(() => [window.quentale.state, window.quentale.runs]),
      ['ended', 1]);
    // Any other key starts a new run.
    await typeKeys(page, 'x');
    await waitForAnswer(page, 13, example.question1);
    assert.equal(await page.evaluate(() => window.quentale.runs), 2);
  }],

  ['Ctrl+V and Ctrl+Shift+V paste the clipboard into the answer as keys', async (page) => {
    await fillClipboard(page, example.answers[0]);
    for (const modifiers of [['Control'], ['Control', 'Shift']]) {
      await pasteKey(page, modifiers);
      await waitForAnswer(page, 13, example.question1 + example.answers[0]);
      await press(page, 'Escape');
      await waitForAnswer(page, 13, example.question1);
    }
    await pasteKey(page, ['Control']);
    await waitForAnswer(page, 13, example.question1 + example.answers[0]);
    await press(page, 'Enter');
    await waitForAnswer(page, 14, example.question2);
  }],

  ['a pasted text with a line end after each answer runs the example to its end', async (page) => {
    await fillClipboard(page, `${example.answers.join('\n')}\n`);
    await pasteKey(page, ['Control']);
    await expectTheExampleScreen(page);
    await expectEnded(page, 0);
  }],

  ['Ctrl+C copies a selection, and Ctrl+Shift+C too, without breaking off; with none Ctrl+C ' +
    'breaks off', async (page) => {
    // The example's capital in the first question, then its rate in the second.
    const select = (row, text, question) => page.evaluate((y, column, length) =>
      window.quentale.terminal.select(column, y, length), row - 1, question.indexOf(text), text.length);
    const [capital, rate] = example.answers;
    for (const [modifiers, row, question, text] of [
      [['Control'], 13, example.question1, capital],
      [['Control', 'Shift'], 14, example.question2, rate],
    ]) {
      await waitForAnswer(page, row, question);
      await select(row, text, question);
      await copyKey(page, modifiers);
      assert.equal(await page.evaluate(() => window.quentale.terminal.hasSelection()), false,
        'the selection stays after the copy');
      await pasteKey(page, ['Control']);
      await waitForAnswer(page, row, question + text);
      await press(page, 'Enter');
    }
    await waitForAnswer(page, 15, example.question3);
    assert.equal(await page.evaluate(() => window.quentale.state), 'running');
    await typeKeys(page, '3');
    await press(page, 'KeyC', 'Control');
    await waitForRow(page, 15, `${example.question3}3*Break*`);
    await waitForRow(page, 16, 'Hit any key to return to system');
  }],
];
