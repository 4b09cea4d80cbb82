// The page's Schedule section: the three answers in fields, read and refused as the schedule
// program reads its arguments, by that program's own code in a module of its own (element
// #schedule-program, made by createSchedule) run in a worker; then the monthly payment, the
// chart (the schedule's SVG), the rows in a table, 360 to a page, and a link that saves the
// CSV. The module is compiled once the page is idle after opening, never before the
// calculator's first question; the page's own steps (the table, the chart) each take a turn
// of their own, so that the terminal's keys and echo go on while a schedule is made.
//
// What scripts outside the page (the browser tests) rely on:
//   #schedule-capital, #schedule-rate, #schedule-payments   the fields, each described by
//       its element "-message", which holds its refusal (empty when it has none)
//   #schedule-show      the button; #schedule-status says what became of the schedule
//   #schedule-result    shown with a schedule; #schedule-table its rows (a page of them),
//       #schedule-chart the chart, #schedule-save the link that saves the CSV
//   #schedule-previous, #schedule-next    the pages of rows (#schedule-pages, shown when
//       there are more rows than one page holds)
//   window.quentaleSchedule, with
//     shown    how many schedules have been shown (refused ones and faults included)
//     csv      the last schedule's CSV, a Uint8Array, as the link saves it
//     filling  true while a page of rows is still being put in the table or drawn
'use strict';
(() => {
  // A page-only rule: more rows than this are for the program, not for a page.
  const mostPayments = 12000;
  const rowsPerPage = 360;
  const labels = {
    J: 'J', capitalPercent: 'capital %', repaidPercent: 'repaid %',
    interestPaid: 'interest paid', capitalPart: 'capital part', interestPart: 'interest part',
    capitalOwed: 'capital owed', payment: 'payment',
  };
  const byId = (id) => document.getElementById(id);
  const fields = [
    { name: 'CAPITAL', input: byId('schedule-capital') },
    { name: 'RATE', input: byId('schedule-rate') },
    { name: 'PAYMENTS', input: byId('schedule-payments') },
  ];
  for (const field of fields) field.message = byId(`${field.input.id}-message`);
  const form = byId('schedule-form');
  const statusText = byId('schedule-status');
  const result = byId('schedule-result');
  const paymentText = byId('schedule-payment');
  const chart = byId('schedule-chart');
  const saveLink = byId('schedule-save');
  const pages = byId('schedule-pages');
  const previous = byId('schedule-previous');
  const next = byId('schedule-next');
  const shownText = byId('schedule-shown');
  const table = byId('schedule-table');
  const caption = byId('schedule-caption');
  const state = { shown: 0, csv: null, filling: false };
  window.quentaleSchedule = state;

  // Calls the module's entry point `entry` with `args` as a command line (each argument's
  // UTF-8 bytes, ended by a zero byte): its result, and a copy of its output and errors.
  // Run where the module is, in the worker or on the page, so that it stands alone.
  function callSchedule(schedule, entry, args) {
    const encoder = new TextEncoder();
    const parts = args.map((a) => encoder.encode(a));
    const size = parts.reduce((sum, part) => sum + part.length + 1, 0);
    const at = schedule._malloc(size);
    let offset = at;
    for (const part of parts) {
      schedule.HEAPU8.set(part, offset);
      schedule.HEAPU8[offset + part.length] = 0;
      offset += part.length + 1;
    }
    const result = schedule[entry](at, size);
    schedule._free(at);
    const bytes = (what) => {
      const start = schedule[`_quentale_schedule_${what}`]();
      return schedule.HEAPU8.slice(start, start + schedule[`_quentale_schedule_${what}_size`]());
    };
    return { result, output: bytes('output'), errors: new TextDecoder().decode(bytes('errors')) };
  }
  function instantiate(compiled) {
    return createSchedule({
      instantiateWasm: (imports, receive) => {
        receive(new WebAssembly.Instance(compiled, imports), compiled);
        return {};
      },
    });
  }
  // The worker's side: the module compiled from the bytes of the first message, then one
  // call for each message after it.
  function scheduleWorker() {
    let made = null;
    self.onmessage = async ({ data }) => {
      if (data.bytes) {
        made = WebAssembly.compile(data.bytes).then(instantiate);
        return;
      }
      const done = callSchedule(await made, data.entry, data.args);
      self.postMessage(done, [done.output.buffer]);
    };
  }

  // The module runs in a worker of its own, made from the page's own text (the module's
  // script, element #schedule-script, and the functions above), so that a long schedule
  // never holds up the terminal; where no worker starts, on the page itself. Made once,
  // when the page is idle after opening or at the first schedule asked for.
  let made = null;
  function module() {
    if (made) return made;
    const bytes = moduleBytes('schedule-program');
    const onPage = () => {
      const instance = WebAssembly.compile(bytes).then(instantiate);
      return (entry, args) => instance.then((schedule) => callSchedule(schedule, entry, args));
    };
    made = new Promise((resolve) => {
      let worker;
      try {
        const source = [byId('schedule-script').textContent, callSchedule, instantiate,
          scheduleWorker, 'scheduleWorker();'].join('\n');
        const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
        worker = new Worker(url);
        URL.revokeObjectURL(url);
      } catch (refused) {
        resolve(onPage());
        return;
      }
      // Each call's answer, in the order of the calls.
      const waiting = [];
      worker.onmessage = ({ data }) => waiting.shift().answer(data);
      // A worker whose script fails as it starts: the page itself, from then on, for the
      // calls waiting too.
      let fallback = null;
      worker.onerror = (event) => {
        event.preventDefault();
        worker.terminate();
        fallback = onPage();
        for (const { entry, args, answer } of waiting.splice(0)) fallback(entry, args).then(answer);
      };
      worker.postMessage({ bytes: bytes.slice() });
      resolve((entry, args) => (fallback ? fallback(entry, args) : new Promise((answer) => {
        waiting.push({ entry, args, answer });
        worker.postMessage({ entry, args });
      })));
    });
    return made;
  }
  const idle = window.requestIdleCallback || ((call) => setTimeout(call, 200));
  window.addEventListener('load', () => idle(() => { module(); }, { timeout: 2000 }));

  const decoder = new TextDecoder();
  // What the program would say on standard error: its first line, without its name.
  const said = (errors) => errors.split('\n')[0].replace(/^quentale-schedule: /, '');

  function refuse(field, text) {
    field.input.setAttribute('aria-invalid', 'true');
    field.message.textContent = text;
  }
  function clearRefusals() {
    for (const field of fields) {
      field.input.removeAttribute('aria-invalid');
      field.message.textContent = '';
    }
  }
  // A refusal names its argument first ("RATE 'abc': not a number"): the field of that
  // name is told why, in the program's words.
  function refuseFromText(text) {
    const field = fields.find((f) => text.startsWith(`${f.name} `)) || fields[0];
    const why = text.replace(/^[A-Z]+ '.*': /s, '');
    refuse(field, why.charAt(0).toUpperCase() + why.slice(1));
    return field;
  }

  let rows = [];
  let firstRow = 0;

  // A page of rows. A row is laid out only once it is in view or drawn (class "drawn"):
  // laid out all at once, 360 rows hold the page up for longer than a key's echo may wait.
  // The first few dozen rows are put in the table and drawn in a frame of their own, then
  // the rest, which cost little until they are drawn, a few lots to a frame; the promise
  // then resolves (to null when a page asked for meanwhile has taken over). drawPage draws
  // them after.
  const rowsPerLot = 40;
  const undrawnPerLot = 4 * rowsPerLot;
  const rowsDrawnPerFrame = 20;
  let paging = 0;
  async function showPage(first) {
    const own = ++paging;
    state.filling = true;
    firstRow = first;
    const last = Math.min(rows.length, first + rowsPerPage);
    const body = document.createElement('tbody');
    body.setAttribute('role', 'rowgroup');
    table.tBodies[0].replaceWith(body);
    pages.hidden = rows.length <= rowsPerPage;
    previous.disabled = first === 0;
    next.disabled = last >= rows.length;
    const where = rows.length === 0 ? 'no payment' :
      `payments ${first + 1} to ${last} of ${rows.length}`;
    shownText.textContent = `Payments ${first + 1} to ${last} of ${rows.length}`;
    caption.textContent = `The schedule's rows: ${where}`;
    const put = (from, to) => {
      const lot = document.createDocumentFragment();
      for (let i = from; i < to; i++) lot.append(tableRow(rows[i], (i - first) % 2 === 1));
      body.append(lot);
    };
    put(first, Math.min(last, first + rowsPerLot));
    for (let lot = first + rowsPerLot; lot < last; lot += undrawnPerLot) {
      await frame();
      if (own !== paging) return null;
      put(lot, Math.min(last, lot + undrawnPerLot));
    }
    return own;
  }
  // The page's rows drawn, a few to a frame, whether in view or not: only a drawn row's cells
  // are in the page's accessibility tree. state.filling is true until the last is drawn.
  async function drawPage(own) {
    const shown = [...table.tBodies[0].rows];
    for (let lot = 0; lot < shown.length; lot += rowsDrawnPerFrame) {
      await frame();
      if (own !== paging) return;
      for (const row of shown.slice(lot, lot + rowsDrawnPerFrame)) row.classList.add('drawn');
    }
    if (own === paging) state.filling = false;
  }
  function element(name, role, text) {
    const made = document.createElement(name);
    made.setAttribute('role', role);
    if (text !== undefined) made.textContent = text;
    return made;
  }
  // Every other row striped, by a class of its own: a rule on the rows' places would style
  // every row again for each lot put after them.
  function tableRow(record, even) {
    const cells = record.split(',');
    const tr = element('tr', 'row');
    if (even) tr.classList.add('even');
    const th = element('th', 'rowheader', cells[0]);
    th.scope = 'row';
    tr.append(th);
    for (let c = 1; c < cells.length; c++) tr.append(element('td', 'cell', cells[c]));
    return tr;
  }
  // After the next frame is drawn.
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const turnPage = (first) => showPage(first).then((own) => own !== null && drawPage(own));
  previous.addEventListener('click', () => turnPage(Math.max(0, firstRow - rowsPerPage)));
  next.addEventListener('click', () => turnPage(firstRow + rowsPerPage));

  function showTable(csv) {
    const records = decoder.decode(csv).split('\r\n');
    records.pop();  // after the last record's end
    const header = records.shift().split(',');
    rows = records;  // each split into its cells once it is shown
    const headRow = element('tr', 'row');
    for (const name of header) {
      const th = element('th', 'columnheader', labels[name] || name);
      th.scope = 'col';
      headRow.append(th);
    }
    table.tHead.rows[0].replaceWith(headRow);
    const payment = header.indexOf('payment');
    paymentText.textContent = rows.length > 0 ?
      `Each monthly payment will be ${rows[0].split(',')[payment]}` : '';
    return showPage(0);
  }

  function offerCsv(csv, answers) {
    if (saveLink.href.startsWith('blob:')) URL.revokeObjectURL(saveLink.href);
    saveLink.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
    const name = answers.map((a) => a.trim().replace(/[^0-9A-Za-z.+-]+/g, '_')).join('-');
    saveLink.download = `quentale-schedule-${name}.csv`;
    saveLink.hidden = false;
  }

  // The schedule's SVG document in the page, or, when the program refuses it, its words.
  // Read by the page's own parser into a template, where none of it is drawn yet (parsed as
  // a document of its own and copied in, it took twice as long); then drawn, its bars a few
  // hundred at a time, each lot in a frame of its own: a thousand bars drawn at once hold
  // the page up for longer than a key's echo may wait. The document is the schedule's,
  // which holds no script and writes the answers' texts escaped.
  const barsPerLot = 250;
  async function showChart(status, svg, refusal, current) {
    const template = document.createElement('template');
    if (status !== 2) template.innerHTML = decoder.decode(svg).replace(/^<\?xml[^>]*\?>\s*/, '');
    const drawing = template.content.children.length === 1 && template.content.firstElementChild;
    if (!drawing || drawing.nodeName !== 'svg') {
      const text = document.createElement('p');
      text.textContent = `No chart: ${refusal || 'the chart could not be read'}`;
      chart.replaceChildren(text);
      return;
    }
    const bars = [...drawing.children].filter((part) => part.classList.contains('bar'));
    // What follows the bars (a fault's words) stays drawn over them.
    const afterBars = bars.length > 0 ? bars[bars.length - 1].nextSibling : null;
    for (const bar of bars) bar.remove();
    chart.replaceChildren(drawing);
    for (let lot = 0; lot < bars.length; lot += barsPerLot) {
      await frame();
      if (!current()) return;
      const barsOfLot = document.createDocumentFragment();
      barsOfLot.append(...bars.slice(lot, lot + barsPerLot));
      drawing.insertBefore(barsOfLot, afterBars);
    }
  }

  let generation = 0;
  async function show(event) {
    event.preventDefault();
    const own = ++generation;
    const current = () => own === generation;
    const answers = fields.map((f) => f.input.value);
    clearRefusals();
    statusText.textContent = 'Computing the schedule\u2026';
    const call = await module();
    const read = await call('_quentale_schedule_payments', ['--', ...answers]);
    if (!current()) return;
    const count = read.result;
    if (count === 0 || count > mostPayments) {
      result.hidden = true;
      const field = count === 0 ? refuseFromText(said(read.errors)) : fields[2];
      if (count > mostPayments) {
        refuse(field, `At most ${mostPayments} payments on this page; ` +
          'the program quentale-schedule gives up to 16777216.');
      }
      statusText.textContent = 'No schedule: an answer is refused.';
      field.input.focus();
      state.shown += 1;
      return;
    }
    // The rows are shown as soon as they are made, while the chart is still being made.
    const rowsCall = call('_quentale_schedule_run', ['--format=csv', '--', ...answers]);
    const chartCall = call('_quentale_schedule_run', ['--format=svg', '--', ...answers]);
    const rowsMade = await rowsCall;
    if (!current()) return;
    const csv = rowsMade.output;
    const fault = rowsMade.result === 0 ? '' : said(rowsMade.errors);
    state.csv = csv;
    saveLink.hidden = true;
    chart.replaceChildren();
    result.hidden = false;
    const filled = showTable(csv);
    const chartMade = await chartCall;
    // After the first rows are drawn, each in a turn of its own: the CSV to save (a copy of
    // a megabyte, for 12000 payments) and the chart.
    await frame();
    if (!current()) return;
    offerCsv(csv, answers);
    await frame();
    if (!current()) return;
    const [page] = await Promise.all([filled, showChart(chartMade.result, chartMade.output,
      chartMade.result === 0 ? '' : said(chartMade.errors), current)]);
    if (!current()) return;
    statusText.textContent = fault ? `The schedule stops: ${fault}.` :
      `The schedule of ${rows.length} payments.`;
    state.shown += 1;
    // A page turned to meanwhile is drawn by its own button.
    if (page !== null) await drawPage(page);
  }
  form.addEventListener('submit', show);
})();
