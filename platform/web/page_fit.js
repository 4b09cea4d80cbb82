// The size of the page's terminal: all 80 x 25 cells, as large as the page's width and
// height let them be, where they fit at a legible size (cells at least 12 CSS pixels high);
// where they do not (a phone held upright, a large zoom), legible cells, as many columns
// and rows as fit, and a note that says so. The page never scrolls sideways.
'use strict';

class TerminalFit {
  // `frame`: the element round the terminal; `note`: the text shown while only part of the
  // screen fits; `fontFamily`: the terminal's.
  constructor(frame, note, fontFamily) {
    this.frame = frame;
    this.note = note;
    this.fontFamily = fontFamily;
    const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) :
      document.createElement('canvas');
    this.context = canvas.getContext('2d');
  }

  // The font size and cells for the space the page has now: `kept` columns and rows (an
  // ended program's), or the whole screen, or a window onto it.
  plan(kept = null) {
    this.note.hidden = true;
    let space = this.space();
    if (kept) return { ...kept, fontSize: this.largestFont(space, kept.columns, kept.rows) };
    const whole = this.largestFont(space, TerminalFit.columns, TerminalFit.rows);
    if (this.cellAt(whole).height >= TerminalFit.legibleHeight) {
      return { columns: TerminalFit.columns, rows: TerminalFit.rows, fontSize: whole };
    }
    this.note.hidden = false;
    space = this.space();
    let fontSize = TerminalFit.legibleHeight / this.unit().height;
    while (this.cellAt(fontSize).height < TerminalFit.legibleHeight) fontSize += 0.05;
    fontSize = Math.ceil(fontSize * 100) / 100;
    const cell = this.cellAt(fontSize);
    let columns = Math.min(TerminalFit.columns, Math.floor(space.width / cell.width));
    while (columns > 1 && Math.round(columns * cell.width) > space.width) columns--;
    const rows = Math.min(TerminalFit.rows, Math.floor(space.height / cell.height));
    return { columns: Math.max(8, columns), rows: Math.max(3, rows), fontSize };
  }

  // Gives `terminal` the plan's font and cells. True when its columns or rows changed.
  apply(terminal, { columns, rows, fontSize }) {
    const before = [terminal.cols, terminal.rows];
    if (terminal.options.fontSize !== fontSize) terminal.options.fontSize = fontSize;
    if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
    this.frame.classList.add('sized');
    return terminal.cols !== before[0] || terminal.rows !== before[1];
  }

  fit(terminal, kept = null) {
    return this.apply(terminal, this.plan(kept));
  }

  // The largest font size, to a hundredth of a pixel, whose `columns` by `rows` cells fit.
  // A cell's height is rounded up to the device's pixels: the height there is is taken down
  // to them first.
  largestFont(space, columns, rows) {
    const unit = this.unit();
    const ratio = window.devicePixelRatio || 1;
    const height = Math.floor(space.height / rows * ratio) / ratio;
    let size = Math.floor(Math.min(space.width / (columns * unit.width), height / unit.height) * 100) / 100;
    for (;;) {
      const cell = this.cellAt(size);
      if (size <= 1 || (Math.round(columns * cell.width) <= space.width &&
                        Math.round(rows * cell.height) <= space.height)) return size;
      size = Math.round((size - 0.01) * 100) / 100;
    }
  }

  // A cell's width and height for each pixel of the font's size, measured on a large one
  // (the font's metrics are rounded on small ones).
  unit() {
    this.context.font = `100px ${this.fontFamily}`;
    const glyph = this.context.measureText('W');
    return {
      width: glyph.width / 100,
      height: (glyph.fontBoundingBoxAscent + glyph.fontBoundingBoxDescent) / 100,
    };
  }

  // A cell at font size `size` as the emulator draws it: the glyph's advance, and the font's
  // height rounded up to the device's pixels.
  cellAt(size) {
    this.context.font = `${size}px ${this.fontFamily}`;
    const glyph = this.context.measureText('W');
    const ratio = window.devicePixelRatio || 1;
    const height = glyph.fontBoundingBoxAscent + glyph.fontBoundingBoxDescent;
    return { width: glyph.width, height: Math.ceil(height * ratio) / ratio };
  }

  // The room for the cells: the page's width and its visible height (less a phone's
  // keyboard, not less a pinch zoom), less the page's padding, the frame's and whatever
  // stands under the terminal, up to the schedule's section, which the page scrolls to.
  space() {
    const px = (style, ...names) => names.reduce((sum, name) => sum + parseFloat(style[name]), 0);
    const body = getComputedStyle(document.body);
    const frame = getComputedStyle(this.frame);
    const viewport = window.visualViewport;
    const visible = viewport ? Math.min(window.innerHeight, viewport.height * viewport.scale) :
      window.innerHeight;
    const main = this.frame.parentElement;
    const schedule = document.getElementById('schedule');
    const bottom = schedule ? schedule.previousElementSibling.getBoundingClientRect().bottom :
      main.getBoundingClientRect().bottom;
    const under = bottom - main.getBoundingClientRect().top -
      this.frame.getBoundingClientRect().height;
    return {
      width: document.documentElement.clientWidth - px(body, 'paddingLeft', 'paddingRight') -
        px(frame, 'paddingLeft', 'paddingRight'),
      height: visible - px(body, 'paddingTop', 'paddingBottom') -
        px(frame, 'paddingTop', 'paddingBottom') - under,
    };
  }
}
TerminalFit.columns = 80;
TerminalFit.rows = 25;
TerminalFit.legibleHeight = 12;
