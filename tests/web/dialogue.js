// The example dialogue as the page's tests type it and check it, on any screen: answers
// typed key by key and seen before the cursor, the example's end screen (or the window onto
// it that the terminal shows), the page after the program has ended, and the key prompt.
'use strict';
const assert = require('assert/strict');
const {
  readScreen, waitForRow, waitForAnswer, waitForEnd, typeKeys, press, sleep, example,
} = require('./browser');

const keyPrompt = 'Hit any key to return to system';
// The key prompt's pause, after which a key ends the program.
const pastThePause = 400;

// A row as expected, where each '#' stands for one upper-case hexadecimal digit.
function rowMatches(row, expected) {
  return row.length === expected.length &&
    [...expected].every((c, i) => (c === '#' ? /[0-9A-F]/.test(row[i]) : row[i] === c));
}

// Types an answer on the question's row, waits for its echo, then presses Enter. With
// `afterEach(page)`, each key waits for its echo, and `afterEach` runs after the question
// and after each echo.
async function answer(page, row, question, text, afterEach = null) {
  await waitForAnswer(page, row, question);
  if (afterEach) {
    await afterEach(page);
    for (let typed = 1; typed <= text.length; typed++) {
      await typeKeys(page, text[typed - 1]);
      await waitForAnswer(page, row, question + text.slice(0, typed));
      await afterEach(page);
    }
  } else {
    await typeKeys(page, text);
    await waitForAnswer(page, row, question + text);
  }
  await press(page, 'Enter');
}

// The three answers before J, on rows 13 to 15.
async function answerTheLoan(page, [capital, rate, count] = example.answers, afterEach) {
  await answer(page, 13, example.question1, capital, afterEach);
  await answer(page, 14, example.question2, rate, afterEach);
  await answer(page, 15, example.question3, count, afterEach);
}

// The example's last screen, bright white on red, as text in the page too (where a screen
// reader finds it); on a terminal of fewer columns, their window from column 1, which
// holds the cursor on row 24.
async function expectTheExampleScreen(page) {
  await waitForEnd(page);
  const screen = await readScreen(page);
  const expected = example.screen.map((row) => row.slice(0, screen.columns).replace(/ +$/, ''));
  assert.deepEqual(screen.rows, expected);
  const text = await page.evaluate(() => [...document.querySelectorAll('#terminal .xterm-rows > div')]
    .map((row) => row.textContent.replace(/[\s\u00a0]+$/, '')));
  assert.deepEqual(text, expected);
  assert.deepEqual(screen.cursor, [24, 1]);
  screen.colours.forEach((row, y) => row.forEach(({ fg, bg }, x) => {
    const where = `row ${y + 1} column ${x + 1}`;
    assert.equal(bg, 'AA0000', `${where}: background`);
    if (screen.rows[y][x] !== undefined && screen.rows[y][x] !== ' ') {
      assert.equal(fg, 'FFFFFF', `${where}: foreground`);
    }
  }));
}

// The page after the program has ended: the status and the offer to run it again.
async function expectEnded(page, status) {
  await waitForEnd(page);
  const end = await page.evaluate(() => ({
    status: window.quentale.status,
    text: document.querySelector('#status').textContent,
    again: !document.querySelector('#again').hidden,
  }));
  assert.equal(end.status, status);
  assert.ok(end.text.includes(`status ${status}`), `the page says ${JSON.stringify(end.text)}`);
  assert.ok(end.again, 'no button to run it again');
}

// Waits for the key prompt, lets its pause pass and presses a key: the program ends.
async function answerTheKeyPrompt(page, row) {
  await waitForRow(page, row, keyPrompt);
  assert.equal(await page.evaluate(() => window.quentale.state), 'running');
  await sleep(pastThePause);
  await typeKeys(page, 'x');
  await expectEnded(page, 0);
}

module.exports = {
  keyPrompt, rowMatches, answer, answerTheLoan, expectTheExampleScreen, expectEnded,
  answerTheKeyPrompt,
};
