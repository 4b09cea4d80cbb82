// The page's Schedule section, for page_test.js to run: its table is the native
// quentale-schedule's CSV row by row, page after page, and the CSV it saves that output byte
// for byte; a refused answer is told beside its field, in the program's words, with no
// table; typing in the fields never reaches the calculator, nor starts it again once it has
// ended; axe-core finds nothing to fault in the section; on phones the table scrolls in its
// own box and the page never sideways. The native program is QUENTALE_SCHEDULE_PROGRAM.
'use strict';
const assert = require('assert/strict');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {
  rows, screens, waitForAnswer, typeKeys, sleep, example, axeViolations,
} = require('./browser');
const { answer, answerTheLoan, expectEnded } = require('./dialogue');

// The native program's run for `args`: its output, its standard error's first line, its
// status.
function nativeSchedule(args) {
  const program = process.env.QUENTALE_SCHEDULE_PROGRAM;
  if (!program) throw new Error('QUENTALE_SCHEDULE_PROGRAM names no native quentale-schedule');
  const run = childProcess.spawnSync(program, args, { maxBuffer: 1 << 26 });
  if (run.error) throw run.error;
  return { output: run.stdout, error: run.stderr.toString().split('\n')[0], status: run.status };
}
const nativeCsv = (answers) => nativeSchedule(['--format=csv', '--', ...answers]);
const nativeSvg = (answers) => nativeSchedule(['--format=svg', '--', ...answers]);

// The chart the section shows, read back: its bars, their titles (each a payment's amounts in
// the program's digits) and its heading's texts.
const readChart = (page) => page.$eval('#schedule-chart', (chart) => ({
  bars: [...chart.querySelectorAll('svg g.bar')].map((bar) =>
    (bar.querySelector('title') || {}).textContent),
  title: (chart.querySelector('svg > title') || {}).textContent,
}));

const fieldIds = ['schedule-capital', 'schedule-rate', 'schedule-payments'];

// Types the three answers into their fields (each emptied first) and presses the button;
// waits until the page has shown what became of them.
async function askForSchedule(page, answers) {
  const before = await page.evaluate(() => window.quentaleSchedule.shown);
  for (let i = 0; i < 3; i++) {
    await page.click(`#${fieldIds[i]}`, { clickCount: 3 });
    await page.keyboard.press('Backspace');
    await typeKeys(page, answers[i]);
  }
  await page.click('#schedule-show');
  await page.waitForFunction((n) => window.quentaleSchedule.shown > n, { timeout: 20000 }, before);
}

// The table as the page shows it: its header's cells and its rows' cells.
const readTable = (page) => page.evaluate(() => {
  const table = document.getElementById('schedule-table');
  const cells = (row) => [...row.cells].map((cell) => cell.textContent);
  return { header: cells(table.tHead.rows[0]), rows: [...table.tBodies[0].rows].map(cells) };
});

// The table's cells in the page's accessibility tree (the rows' header cells and the others),
// by role, once the page of rows is drawn.
async function accessibleCells(page) {
  await page.waitForFunction(() => !window.quentaleSchedule.filling);
  const session = await page.target().createCDPSession();
  try {
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const count = {};
    for (const node of nodes) {
      const role = node.ignored ? 'ignored' : node.role && node.role.value;
      count[role] = (count[role] || 0) + 1;
    }
    return { columnheader: count.columnheader, cells: (count.rowheader || 0) + (count.cell || 0) };
  } finally {
    await session.detach();
  }
}

// Every page of the table, from the first, read by its Next button; they must be the
// native CSV's records, in order, 360 to a page, every cell of them in the accessibility tree.
async function expectTheRows(page, csv) {
  const records = csv.toString().split('\r\n').slice(0, -1).map((r) => r.split(','));
  const names = records.shift();
  const shown = [];
  for (;;) {
    const now = await readTable(page);
    assert.equal(now.header.length, names.length, 'the header row\'s cells');
    assert.ok(now.rows.length <= 360, `a page of ${now.rows.length} rows`);
    assert.deepEqual(await accessibleCells(page),
      { columnheader: names.length, cells: now.rows.length * names.length },
      `the accessibility tree of a page of ${now.rows.length} rows`);
    shown.push(...now.rows);
    if (await page.$eval('#schedule-pages', (e) => !e.checkVisibility()) ||
        await page.$eval('#schedule-next', (e) => e.disabled)) break;
    await page.click('#schedule-next');
    await page.waitForFunction(() => !window.quentaleSchedule.filling);
  }
  assert.equal(shown.length, records.length, 'the rows shown');
  for (let i = 0; i < records.length; i++) assert.deepEqual(shown[i], records[i], `row ${i + 1}`);
}

// The file the link saves, into a folder of the test's own: none before the click.
async function saveTheCsv(page) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quentale-schedule-'));
  try {
    const session = await page.target().createCDPSession();
    await session.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await sleep(200);
    assert.deepEqual(fs.readdirSync(folder), [], 'a file saved before the link was followed');
    await page.click('#schedule-save');
    const name = await page.$eval('#schedule-save', (link) => link.download);
    const file = path.join(folder, name);
    for (let waited = 0; waited < 10000 && !fs.existsSync(file); waited += 50) await sleep(50);
    await sleep(100);
    return fs.readFileSync(file);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The section's refusals: each field's message, whether it is marked invalid and described
// by its message.
const readRefusals = (page) => page.evaluate((ids) => ids.map((id) => {
  const input = document.getElementById(id);
  const message = document.getElementById(`${id}-message`);
  return {
    text: message.textContent,
    invalid: input.getAttribute('aria-invalid') === 'true',
    described: input.getAttribute('aria-describedby').split(' ').includes(message.id),
  };
}), fieldIds);

const resultShown = (page) => page.$eval('#schedule-result', (e) => !e.hidden);

// What the native program says of a refused argument, as the field tells it: the reason
// after the argument's name and text, its first letter a capital.
function nativeReason(answers) {
  const run = nativeCsv(answers);
  assert.equal(run.status, 2, `the native program refuses ${answers.join(' ')}`);
  const why = run.error.replace(/^quentale-schedule: [A-Z]+ '.*': /, '');
  return why.charAt(0).toUpperCase() + why.slice(1);
}

const refusals = [
  // [what, the answers, the field refused, its message (null: the native program's words)]
  ['a capital that is not a number', ['22O000', '8.2', '360'], 0, null],
  ['a rate too large for a number', ['220000', '1E40', '360'], 1, null],
  ['no payment', ['220000', '8.2', '0'], 2, null],
  ['payments that are no whole number', ['220000', '8.2', '12.5'], 2, null],
  ['more payments than the page shows, though the program takes them', ['220000', '8.2', '12001'],
    2, 'At most 12000 payments on this page; the program quentale-schedule gives up to 16777216.'],
];

const schedules = [
  // [what, the answers]
  ['the example loan', ['220000', '8.2', '360']],
  ['a negative rate over three pages and a bit', ['100000', '-6', '1000']],
];

module.exports = [
  ...schedules.map(([what, answers]) => [
    `the schedule of ${what}: the table is quentale-schedule's CSV row by row, and the link ` +
    'saves that CSV byte for byte, only when followed',
    async (page) => {
      await askForSchedule(page, answers);
      const native = nativeCsv(answers);
      assert.equal(native.status, 0);
      assert.ok(await resultShown(page), 'no schedule shown');
      const records = native.output.toString().split('\r\n');
      assert.equal(await page.$eval('#schedule-payment', (e) => e.textContent),
        `Each monthly payment will be ${records[1].split(',').pop()}`);
      assert.deepEqual(await readRefusals(page), fieldIds.map(() =>
        ({ text: '', invalid: false, described: true })));
      await expectTheRows(page, native.output);
      assert.ok((await saveTheCsv(page)).equals(native.output), 'the saved CSV');
      // The chart is quentale-schedule's SVG: one bar a payment, the same titles.
      const svg = nativeSvg(answers).output.toString();
      const titles = [...svg.matchAll(/<g class="bar"><title>([^<]*)<\/title>/g)].map((m) => m[1]);
      const chart = await readChart(page);
      assert.equal(chart.bars.length, Number(answers[2]));
      assert.equal(titles.length, chart.bars.length, 'the native chart\'s bars');
      const text = (escaped) => escaped.replace(/&lt;/g, '<').replace(/&gt;/g, '>')
        .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');
      assert.deepEqual(chart.bars, titles.map(text));
      assert.ok(svg.includes(`<title id="schedule-chart-title">${chart.title}</title>`),
        'the chart\'s title');
    }]),

  ['where no worker starts, the schedule is made on the page itself, to the same rows',
    async (page) => {
      const answers = ['220000', '8.2', '361'];
      await askForSchedule(page, answers);
      assert.equal(await page.evaluate(() => window.workersRefused), 1);
      await expectTheRows(page, nativeCsv(answers).output);
    }, { beforeOpen: (page) => page.evaluateOnNewDocument(() => {
      window.workersRefused = 0;
      window.Worker = function Worker() {
        window.workersRefused += 1;
        throw new DOMException('refused', 'SecurityError');
      };
    }) }],

  ['a rate of 0 faults in the monthly payment: the page says so, with the header row alone',
    async (page) => {
      const answers = ['220000', '0', '360'];
      await askForSchedule(page, answers);
      const native = nativeCsv(answers);
      assert.equal(native.status, 1);
      const fault = native.error.replace(/^quentale-schedule: /, '');
      assert.equal(await page.$eval('#schedule-status', (e) => e.textContent),
        `The schedule stops: ${fault}.`);
      const table = await readTable(page);
      assert.equal(table.header.length, 8);
      assert.deepEqual(table.rows, []);
      assert.ok((await saveTheCsv(page)).equals(native.output), 'the saved CSV');
    }],

  ['a refused answer is told beside its field in the program\'s words, with no table, and ' +
    'the schedule comes once it is put right', async (page) => {
    for (const [what, answers, refused, message] of refusals) {
      await askForSchedule(page, answers);
      const want = fieldIds.map((_, i) => ({
        text: i !== refused ? '' : message || nativeReason(answers),
        invalid: i === refused,
        described: true,
      }));
      assert.deepEqual(await readRefusals(page), want, what);
      assert.ok(!(await resultShown(page)), `${what}: a table shown`);
      assert.equal(await page.evaluate(() => document.activeElement.id), fieldIds[refused], what);
    }
    await askForSchedule(page, ['220000', '8.2', '12000']);
    assert.ok(await resultShown(page), 'no schedule for 12000 payments');
    assert.deepEqual((await readRefusals(page)).map((r) => r.text), ['', '', '']);
    assert.equal(await page.$eval('#schedule-shown', (e) => e.textContent),
      'Payments 1 to 360 of 12000');
  }],

  ['typing in the fields never reaches the calculator, nor starts it again once it has ended',
    async (page) => {
      await askForSchedule(page, ['123', '4', '5']);
      await sleep(200);
      assert.equal((await rows(page))[12], example.question1.trimEnd());
      assert.equal(await page.evaluate(() => window.quentale.runs), 1);
      await page.evaluate(() => window.quentale.terminal.focus());
      await answerTheLoan(page);
      await answer(page, 20, example.questionJ, '0');
      await expectEnded(page, 0);
      await askForSchedule(page, ['220000', '8.2', '36']);
      await page.focus('#schedule-capital');
      await typeKeys(page, 'x');
      await page.keyboard.press('Enter');
      await sleep(300);
      assert.deepEqual(await page.evaluate(() => [window.quentale.runs, window.quentale.state]),
        [1, 'ended']);
      // The terminal's own keys still start it again.
      await page.evaluate(() => window.quentale.terminal.focus());
      await typeKeys(page, 'y');
      await waitForAnswer(page, 13, example.question1);
      assert.equal(await page.evaluate(() => window.quentale.runs), 2);
    }],

  ['axe-core finds nothing to fault in the section, with a schedule and with a refusal',
    async (page) => {
      await askForSchedule(page, ['220000', '8.2', '400']);
      assert.deepEqual(await axeViolations(page, '#schedule'), [], 'with a schedule');
      await askForSchedule(page, ['220000', 'abc', '400']);
      assert.deepEqual(await axeViolations(page, '#schedule'), [], 'with a refusal');
    }],

  ...[['320 x 568', screens.phoneSE], ['375 x 667', screens.phoneUpright],
    ['667 x 375', screens.phoneSideways]].map(([size, screen]) => [
    `on a phone of ${size} the section fits the page's width, the table scrolls in its own ` +
    'box and the page never sideways',
    async (page) => {
      await askForSchedule(page, ['220000', '8.2', '360']);
      const layout = await page.evaluate(() => {
        const root = document.documentElement;
        const box = document.getElementById('schedule-box');
        const right = (id) => document.getElementById(id).getBoundingClientRect().right;
        box.scrollLeft = box.scrollWidth;
        return {
          width: root.clientWidth,
          sideways: root.scrollWidth > root.clientWidth || window.scrollX !== 0,
          boxScrolls: box.scrollWidth > box.clientWidth && box.scrollLeft > 0,
          rights: ['schedule-box', 'schedule-chart', 'schedule-payments', 'schedule-show']
            .map((id) => [id, right(id)]),
        };
      });
      assert.ok(!layout.sideways, 'the page scrolls sideways');
      assert.ok(layout.boxScrolls, 'the table does not scroll in its box');
      for (const [id, right] of layout.rights) assert.ok(right <= layout.width, `#${id} overflows`);
      await expectTheRows(page, nativeCsv(['220000', '8.2', '360']).output);
    }, { screen }]),
];
