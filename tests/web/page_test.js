// The page in headless Chromium, opened from its file and typed into key by key: the
// example's screen, text and colours, as the terminal tests have it; a refused answer; a
// rate of 0 with its report and key prompt; a break; the editing keys; and a run again; then
// the page on other screens (screens_test.js), and by ear, by keyboard alone and with the
// clipboard (access_test.js), and its Schedule section (schedule_test.js).
//   node page_test.js PAGE.html [NAME-PART]   (only the tests whose name holds NAME-PART)
'use strict';
const assert = require('assert/strict');
const {
  withBrowser, openPage, readScreen, rows, waitForRow, waitForAnswer, waitForEnd, typeKeys, press,
  sleep, example,
} = require('./browser');
const {
  keyPrompt, rowMatches, answer, answerTheLoan, expectTheExampleScreen, expectEnded,
  answerTheKeyPrompt,
} = require('./dialogue');
const screenTests = require('./screens_test');
const accessTests = require('./access_test');
const scheduleTests = require('./schedule_test');

const [pageFile, only] = process.argv.slice(2);
if (!pageFile) {
  console.error('usage: node page_test.js PAGE.html [NAME-PART]');
  process.exit(2);
}
const secondsPerTest = 60;

// Waits until the page draws the cursor as `shape` ("underline" or "block").
async function expectCursor(page, shape, why = '') {
  const drawn = () => page.evaluate(() => {
    const cursor = document.querySelector('#terminal .xterm-cursor');
    const found = cursor && /xterm-cursor-(block|underline|bar)/.exec(cursor.className);
    return found ? found[1] : null;
  });
  for (let waited = 0; waited < 2000 && await drawn() !== shape; waited += 20) await sleep(20);
  assert.equal(await drawn(), shape, `the cursor's shape ${why}`);
}

const tests = [
  ['the example typed key by key ends on the terminal tests\' screen, bright white on red',
    async (page) => {
      await answerTheLoan(page);
      await answer(page, 20, example.questionJ, example.answers[3]);
      await expectTheExampleScreen(page);
      await expectEnded(page, 0);
    }],

  ['an answer that is not a number is refused and asked for again', async (page) => {
    await answer(page, 13, example.question1, 'abc');
    await waitForRow(page, 16, '?');
    const screen = await rows(page);
    assert.deepEqual(screen.slice(12, 16), [example.question1 + 'abc', '', 'Redo from start', '?']);
    await answer(page, 16, '? ', example.answers[0]);
    await waitForRow(page, 17, example.question2.trimEnd());
  }],

  ['a rate of 0 shows the error report and waits for a key', async (page) => {
    await answerTheLoan(page, [example.answers[0], '0', example.answers[2]]);
    await waitForRow(page, 19, keyPrompt);
    const screen = await rows(page);
    assert.equal(screen[14], example.question3 + example.answers[2]);
    assert.equal(screen[15], '');
    assert.ok(rowMatches(screen[16], 'Overflow in module QUENTAL  at address ####:####'), screen[16]);
    assert.equal(screen[17], '');
    await answerTheKeyPrompt(page, 19);
    assert.deepEqual((await readScreen(page)).cursor, [20, 1]);
  }],

  ['Ctrl-C breaks off the answer', async (page) => {
    await answer(page, 13, example.question1, example.answers[0]);
    await answer(page, 14, example.question2, example.answers[1]);
    await waitForRow(page, 15, example.question3.trimEnd());
    await typeKeys(page, '123');
    await waitForRow(page, 15, example.question3 + '123');
    await press(page, 'KeyC', 'Control');
    await waitForRow(page, 15, example.question3 + '123*Break*');
    await answerTheKeyPrompt(page, 16);
  }],

  ['Home, Ins, Backspace and Esc edit the answers, and the example still ends on its screen',
    async (page) => {
      const [capital, rate, count, j] = example.answers;
      const q1 = example.question1;
      await waitForRow(page, 13, q1.trimEnd());
      // Home, then typing over the first digit; Ins, then typing pushes the rest on, under
      // a block cursor in place of the underline.
      await typeKeys(page, '9' + capital.slice(2));
      await press(page, 'Home');
      await typeKeys(page, capital[0]);
      await waitForRow(page, 13, q1 + capital[0] + capital.slice(2));
      await expectCursor(page, 'underline', 'in overwrite mode');
      await press(page, 'Insert');
      await typeKeys(page, capital[1]);
      await waitForRow(page, 13, q1 + capital);
      await expectCursor(page, 'block', 'in insert mode');
      await press(page, 'Enter');
      // Backspace takes back the last digit typed.
      await waitForRow(page, 14, example.question2.trimEnd());
      await expectCursor(page, 'underline', 'at the start of the next answer');
      await typeKeys(page, rate + '7');
      await waitForRow(page, 14, example.question2 + rate + '7');
      await press(page, 'Backspace');
      await waitForRow(page, 14, example.question2 + rate);
      await press(page, 'Enter');
      // Esc clears the whole answer; what is typed next starts it afresh.
      await waitForRow(page, 15, example.question3.trimEnd());
      await typeKeys(page, '99999');
      await waitForRow(page, 15, example.question3 + '99999');
      await press(page, 'Escape');
      await waitForRow(page, 15, example.question3.trimEnd());
      await answer(page, 15, example.question3, count);
      await answer(page, 20, example.questionJ, j);
      await expectTheExampleScreen(page);
    }],

  ['after the end the page runs a fresh program, from the button and from a key', async (page) => {
    await answerTheLoan(page);
    await answer(page, 20, example.questionJ, '0');
    await expectEnded(page, 0);
    assert.equal(await page.evaluate(() => window.quentale.runs), 1);
    await page.click('#again');
    await waitForRow(page, 13, example.question1.trimEnd());
    const fresh = await readScreen(page);
    assert.equal(fresh.rows[0].trim(), 'Q U E N T A L E   C A L C U L A T I O N S');
    assert.deepEqual(fresh.rows.slice(13), Array(12).fill(''));
    assert.deepEqual(await page.evaluate(() => [window.quentale.runs, window.quentale.state,
      window.quentale.status, document.querySelector('#status').textContent]),
    [2, 'running', null, '']);
    // The second run is a whole one: the example again, to its screen.
    await answerTheLoan(page);
    await answer(page, 20, example.questionJ, example.answers[3]);
    await expectTheExampleScreen(page);
    await expectEnded(page, 0);
    // A key on the ended page starts the third.
    await typeKeys(page, 'x');
    await waitForRow(page, 13, example.question1.trimEnd());
    assert.equal(await page.evaluate(() => window.quentale.runs), 3);
    await answer(page, 13, example.question1, '1');
    await waitForRow(page, 14, example.question2.trimEnd());
  }],
];

async function main() {
  let passed = 0;
  let failed = 0;
  // Each test: its name, its steps on the page opened, and how the page is opened (see
  // openPage).
  for (const [name, test, opening] of [...tests, ...screenTests, ...accessTests, ...scheduleTests]) {
    if (only && !name.includes(only)) continue;
    const started = Date.now();
    try {
      await withBrowser(secondsPerTest, async (browser) => {
        const page = await openPage(browser, pageFile, opening);
        await test(page);
        assert.deepEqual(page.errors, [], 'errors on the page');
      });
      passed++;
      console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed++;
      console.log(`not ok - ${name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed > 0 ? 1 : 0;
}

main();
