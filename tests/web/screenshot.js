// The README's pictures of the page: the example dialogue typed into the page in headless
// Chromium and the terminal taken as a PNG once J's answer is typed, before Enter, as the
// terminal's picture is; with "phone", the whole page on a phone held sideways, its touch
// keys under the terminal; with "schedule", the Schedule section with the example loan's
// schedule shown.
//   node screenshot.js PAGE.html OUTPUT.png [phone|schedule]   (after npm ci in this folder)
'use strict';
const path = require('path');
const {
  withBrowser, openPage, screens, waitForRow, typeKeys, press, sleep, example,
} = require('./browser');

const [pageFile, output, kind] = process.argv.slice(2);
if (!pageFile || !output || (kind !== undefined && kind !== 'phone' && kind !== 'schedule')) {
  console.error('usage: node screenshot.js PAGE.html OUTPUT.png [phone|schedule]');
  process.exit(2);
}
const phone = kind === 'phone';

// The section once the example's schedule is shown (the fields hold the example's answers
// as the page opens), its table scrolled back to its first row.
async function scheduleShot(page) {
  await page.click('#schedule-show');
  await page.waitForFunction(() => window.quentaleSchedule.shown > 0 &&
    !window.quentaleSchedule.filling, { timeout: 20000 });
  await page.evaluate(() => { window.quentale.terminal.options.cursorBlink = false; });
  await sleep(300);
  const section = await page.$('#schedule');
  await section.screenshot({ path: path.resolve(output) });
  console.log(`the schedule's picture: ${output}`);
}

withBrowser(60, async (browser) => {
  const page = await openPage(browser, pageFile,
    { screen: phone ? screens.phoneSideways : screens.desktop });
  if (kind === 'schedule') {
    await scheduleShot(page);
    return;
  }
  const questions = [example.question1, example.question2, example.question3];
  for (let i = 0; i < 3; i++) {
    await typeKeys(page, example.answers[i]);
    await waitForRow(page, 13 + i, questions[i] + example.answers[i]);
    await press(page, 'Enter');
  }
  await waitForRow(page, 20, example.questionJ.trimEnd());
  await typeKeys(page, example.answers[3]);
  await waitForRow(page, 20, example.questionJ + example.answers[3]);
  // A steady cursor, drawn, for the picture.
  await page.evaluate(() => { window.quentale.terminal.options.cursorBlink = false; });
  await sleep(300);
  if (phone) {
    await page.screenshot({ path: path.resolve(output) });
  } else {
    const terminal = await page.$('#terminal');
    await terminal.screenshot({ path: path.resolve(output) });
  }
  console.log(`the page's picture: ${output}`);
}).catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
