// The size of the page's terminal: all 80 x 25 cells, as large as the page's width and
// height let them be, where they fit at a legible size (cells at least 12 CSS pixels high);
// where they do not (a phone held upright, a large zoom), legible cells, as many columns
// and rows as fit, and a note that says so. The page never scrolls sideways.
'use strict';

class TerminalFit {
  // `frame`: the element round the terminal; `note`: the text shown while only part of the
  // screen fits.
  constructor(terminal, frame, note) {
    this.terminal = terminal;
    this.frame = frame;
    this.note = note;
  }

  // Sets the font size and, unless `keepCells`, the number of columns and rows for the space
  // the page has now. True when the columns or rows changed.
  fit(keepCells) {
    const terminal = this.terminal;
    const before = [terminal.cols, terminal.rows];
    this.note.hidden = true;
    let space = this.space();
    const unit = this.cellPerPixelOfFont();
    const whole = Math.min(space.width / (TerminalFit.columns * unit.width),
      space.height / (TerminalFit.rows * unit.height));
    let plan;
    if (keepCells) {
      plan = this.fitCells(space, terminal.cols, terminal.rows, unit);
    } else if (whole * unit.height >= TerminalFit.legibleHeight) {
      plan = this.fitCells(space, TerminalFit.columns, TerminalFit.rows, unit);
    }
    if (!keepCells && (!plan || plan.cell.height < TerminalFit.legibleHeight)) {
      this.note.hidden = false;
      space = this.space();
      plan = this.fitLegible(space, unit);
    }
    if (plan.columns !== terminal.cols || plan.rows !== terminal.rows) {
      terminal.resize(plan.columns, plan.rows);
    }
    this.frame.classList.add('sized');
    return terminal.cols !== before[0] || terminal.rows !== before[1];
  }

  // The largest font (to a hundredth of a pixel) whose `columns` by `rows` cells fit.
  fitCells(space, columns, rows, unit) {
    let size = Math.min(space.width / (columns * unit.width), space.height / (rows * unit.height));
    let cell;
    // The emulator rounds a cell to the device's pixels: a size that overflows by that is
    // taken down by as much, and by a little more each time it still does.
    for (let tries = 0; tries < 8; tries++) {
      cell = this.setFontSize(size);
      const over = Math.max(columns * cell.width / space.width, rows * cell.height / space.height);
      if (over <= 1) break;
      size = size / over - 0.05 * (tries + 1);
    }
    return { columns, rows, cell };
  }

  // Cells of the least legible height, as many of them as fit (at least a few).
  fitLegible(space, unit) {
    let size = TerminalFit.legibleHeight / unit.height;
    let cell = this.setFontSize(size);
    for (let tries = 0; tries < 4 && cell.height < TerminalFit.legibleHeight; tries++) {
      size += 0.25;
      cell = this.setFontSize(size);
    }
    const columns = Math.floor(space.width / cell.width);
    const rows = Math.floor(space.height / cell.height);
    return {
      columns: Math.max(8, Math.min(TerminalFit.columns, columns)),
      rows: Math.max(3, Math.min(TerminalFit.rows, rows)),
      cell,
    };
  }

  // The room for the cells: the page's width and its visible height (less a phone's
  // keyboard, not less a pinch zoom), less the page's padding, the frame's and whatever
  // stands under the terminal.
  space() {
    const px = (style, ...names) => names.reduce((sum, name) => sum + parseFloat(style[name]), 0);
    const body = getComputedStyle(document.body);
    const frame = getComputedStyle(this.frame);
    const viewport = window.visualViewport;
    const visible = viewport ? Math.min(window.innerHeight, viewport.height * viewport.scale) :
      window.innerHeight;
    const main = this.frame.parentElement;
    const under = main.getBoundingClientRect().height - this.frame.getBoundingClientRect().height;
    return {
      width: document.documentElement.clientWidth - px(body, 'paddingLeft', 'paddingRight') -
        px(frame, 'paddingLeft', 'paddingRight'),
      height: visible - px(body, 'paddingTop', 'paddingBottom') -
        px(frame, 'paddingTop', 'paddingBottom') - under,
    };
  }

  // A cell's width and height for each pixel of the font's size, as the emulator draws it.
  cellPerPixelOfFont() {
    const cell = this.cell();
    const size = this.terminal.options.fontSize;
    return { width: cell.width / size, height: cell.height / size };
  }

  setFontSize(size) {
    const rounded = Math.floor(size * 100) / 100;
    if (this.terminal.options.fontSize !== rounded) this.terminal.options.fontSize = rounded;
    return this.cell();
  }

  cell() {
    const screen = this.terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    return { width: screen.width / this.terminal.cols, height: screen.height / this.terminal.rows };
  }
}
TerminalFit.columns = 80;
TerminalFit.rows = 25;
TerminalFit.legibleHeight = 12;
