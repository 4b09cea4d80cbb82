// Figures of the page in headless Chromium, printed beside their goals (a figure over its
// goal is news, not a failure): the page's size, the time from opening it to the first
// question on the screen (in a desktop's window and on a phone held upright, where the
// terminal shows the window of the screen round the cursor), and the time from a key to
// its echo on the page; then the schedule's section, its table in view: the time from its
// button to a 360-payment schedule shown (every row in the table, those in view drawn) and
// to every row drawn, and, while a 12,000-payment one is made, the longest stretch in which
// the page had no turn and the time from a key to its echo in the terminal.
//   node figures.js PAGE.html
'use strict';
const fs = require('fs');
const path = require('path');
const url = require('url');
const {
  withBrowser, openPage, screens, waitForAnswer, press, sleep, example,
} = require('./browser');

const [pageFile] = process.argv.slice(2);
if (!pageFile) {
  console.error('usage: node figures.js PAGE.html');
  process.exit(2);
}
const opens = 7;
const keys = 40;
const schedules = 7;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// From the start of the page's navigation to the moment the first question's row is text
// in the page, as the browser's own clock tells: an observer set before the page's scripts
// run notes the time of the first change that shows it (its end, on a terminal of fewer
// columns, which shows the part of the row before the cursor).
async function timeToFirstQuestion(browser, screen) {
  const page = await browser.newPage();
  await page.setViewport(screen);
  await page.evaluateOnNewDocument((question) => {
    new MutationObserver((changes, observer) => {
      const rows = document.querySelector('#terminal .xterm-rows');
      const terminal = window.quentale && window.quentale.terminal;
      if (!rows || !rows.children[12] || !terminal) return;
      const shown = question.slice(Math.max(0, question.length + 1 - terminal.cols)).trimEnd();
      if (rows.children[12].textContent.replace(/\s+$/, '') === shown) {
        window.firstQuestionAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, example.question1);
  await page.goto(url.pathToFileURL(path.resolve(pageFile)).href);
  await page.waitForFunction(() => window.firstQuestionAt !== undefined, { timeout: 20000 });
  const ms = await page.evaluate(() => window.firstQuestionAt);
  await page.close();
  return ms;
}

// From a key's keydown event to the change of the page's text that shows its echo, both on
// the page's clock. Each digit is typed on the empty first answer and taken back again.
async function keyToEcho(page, count = keys) {
  const question = example.question1;
  const times = [];
  for (let i = 0; i < count; i++) {
    const digit = String((i * 7) % 10);
    await page.evaluate((want) => {
      const rows = document.querySelector('#terminal .xterm-rows');
      window.echo = new Promise((resolve) => {
        let keyAt = null;
        const onKey = (event) => { keyAt = event.timeStamp; };
        const observer = new MutationObserver(() => {
          if (keyAt !== null && rows.children[12].textContent.replace(/\s+$/, '') === want) {
            observer.disconnect();
            document.removeEventListener('keydown', onKey, true);
            resolve(performance.now() - keyAt);
          }
        });
        document.addEventListener('keydown', onKey, true);
        observer.observe(rows, { subtree: true, childList: true, characterData: true });
      });
    }, question + digit);
    await page.keyboard.type(digit);
    times.push(await page.evaluate(() => window.echo));
    await press(page, 'Backspace');
    await waitForAnswer(page, 13, question);
  }
  return times;
}

// From the button's click to the schedule shown (its status said, the frame after it drawn)
// and to its rows all drawn, on the page's clock.
async function buttonToSchedule(page, payments) {
  await page.$eval('#schedule-payments', (input, value) => { input.value = value; }, payments);
  return page.evaluate(() => new Promise((resolve) => {
    const schedule = window.quentaleSchedule;
    const before = schedule.shown;
    const button = document.getElementById('schedule-show');
    let clickAt = null;
    let shown = null;
    button.addEventListener('click', (event) => { clickAt = event.timeStamp; }, { once: true });
    const waitForIt = () => {
      if (shown === null && schedule.shown > before) {
        requestAnimationFrame(() => { shown = performance.now() - clickAt; });
      }
      if (shown !== null && !schedule.filling) {
        requestAnimationFrame(() => resolve({ shown, drawn: performance.now() - clickAt }));
      } else {
        setTimeout(waitForIt, 1);
      }
    };
    button.click();
    waitForIt();
  }));
}

// The first schedule's figures, and then its table scrolled into view: rows in view are the
// ones that cost most to draw.
async function firstSchedule(page) {
  const first = await buttonToSchedule(page, '360');
  await page.$eval('#schedule-box', (box) => box.scrollIntoView());
  await sleep(200);
  return first;
}

// While the 12,000-payment schedule is made and drawn: its longest task (a script's, or the
// drawing of a frame), as the browser's own record of tasks over 50 ms gives it (0 when
// there was none: a task of the figures' own timing the turns it gets would keep the page
// from ever being idle, and change what it times), and each key's echo, as keyToEcho times
// it. The page is scrolled back to its terminal,
// which draws nothing while it is out of view.
async function whileLongSchedule(page) {
  const longestTasks = [];
  const echoes = [];
  await page.evaluate(() => window.scrollTo(0, 0));
  for (let i = 0; i < schedules; i++) {
    await page.$eval('#schedule-payments', (input) => { input.value = '12000'; });
    await page.evaluate(() => {
      window.quentale.terminal.focus();
      window.longest = 0;
      const note = (entries) => {
        for (const entry of entries) window.longest = Math.max(window.longest, entry.duration);
      };
      const observer = new PerformanceObserver((list) => note(list.getEntries()));
      observer.observe({ type: 'longtask' });
      window.tasks = { observer, note };
      document.getElementById('schedule-show').click();
    });
    while (!(await page.evaluate(() => !window.quentaleSchedule.filling &&
      document.getElementById('schedule-status').textContent.startsWith('The schedule of')))) {
      echoes.push(...await keyToEcho(page, 1));
    }
    longestTasks.push(await page.evaluate(() => {
      const { observer, note } = window.tasks;
      note(observer.takeRecords());
      observer.disconnect();
      return window.longest;
    }));
    await page.evaluate(() => { document.getElementById('schedule-status').textContent = ''; });
  }
  return { longestTasks, echoes };
}

function row(what, measured, goal) {
  console.log(`${what.padEnd(44)} ${measured.padStart(12)} ${goal.padStart(12)}`);
}

async function main() {
  const bytes = fs.statSync(pageFile).size;
  const { starts, phoneStarts, echoes, first, shows, long } = await withBrowser(240, async (browser) => {
    const starts = [];
    const phoneStarts = [];
    for (let i = 0; i < opens; i++) {
      starts.push(await timeToFirstQuestion(browser, screens.desktop));
      phoneStarts.push(await timeToFirstQuestion(browser, screens.phoneUpright));
    }
    const page = await openPage(browser, pageFile);
    await sleep(200);
    const echoes = await keyToEcho(page);
    const first = await firstSchedule(page);
    const shows = [];
    for (let i = 0; i < schedules; i++) shows.push(await buttonToSchedule(page, '360'));
    const long = await whileLongSchedule(page);
    return { starts, phoneStarts, echoes, first, shows, long };
  });
  const seconds = (ms) => `${(ms / 1000).toFixed(3)} s`;
  console.log(`\nthe page in headless Chromium (${opens} openings on each screen, ${keys} keys):`);
  row('', 'measured', 'goal');
  row('page size', `${(bytes / 1e6).toFixed(2)} MB`, '<= 1.2 MB');
  row('opening to the first question, first time', seconds(starts[0]), '<= 0.25 s');
  row('opening to the first question, median', seconds(median(starts)), '<= 0.25 s');
  row('the same on a phone (375 x 667), median', seconds(median(phoneStarts)), '<= 0.25 s');
  row('key to its echo, median', `${median(echoes).toFixed(1)} ms`, '<= 16 ms');
  row('key to its echo, slowest', `${Math.max(...echoes).toFixed(1)} ms`, '<= 50 ms');
  console.log(`the schedule (${schedules} of 360 payments, then ${schedules} of 12,000 ` +
    `with ${long.echoes.length} keys typed meanwhile; the 360 after the first with the ` +
    'table in view, the 12,000 with the terminal; a longest task of 0: none over 50 ms):');
  row('button to 360 payments shown, first time', seconds(first.shown), '<= 0.3 s');
  row('button to 360 payments shown, median', seconds(median(shows.map((s) => s.shown))),
    '<= 0.3 s');
  row('button to every row drawn, median', seconds(median(shows.map((s) => s.drawn))), '');
  row('12,000 payments: longest task', `${Math.max(...long.longestTasks).toFixed(1)} ms`, '<= 50 ms');
  if (long.echoes.length > 0) {
    row('12,000 payments: key to its echo, median', `${median(long.echoes).toFixed(1)} ms`,
      '<= 16 ms');
    row('12,000 payments: key to its echo, slowest',
      `${Math.max(...long.echoes).toFixed(1)} ms`, '<= 50 ms');
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
