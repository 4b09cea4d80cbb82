// What the program writes, in whole lines, for a screen reader: the page's own live region
// (a log) receives each line of the screen once, in order, when it is finished, read from
// the terminal whenever the program stops to wait (for a key, or at its end). A row above
// the cursor is finished; the cursor's row, where an answer is typed, gives at first what
// stands before the cursor (a question), and the rest once the cursor has left it (the
// answer, when Enter has ended it); so the answer is heard whole, not key by key.
'use strict';

class ScreenLines {
  // `terminal`: the xterm.js Terminal; `region`: the live region's element.
  constructor(terminal, region) {
    this.terminal = terminal;
    this.region = region;
    this.said = [];  // for each row, the text of it already given to the region
    this.repainted = false;
  }

  // A fresh screen: nothing of it has been said yet (its clearing is not a line).
  reset() {
    this.said = [];
    this.repainted = false;
  }

  // The terminal changed its size, and the program paints its screen again for it, as much
  // of it as shows: at its next wait, what stands there has been said.
  resized() {
    this.repainted = true;
  }

  // The program waits: gives the region every line finished since the last wait, and what
  // stands before the cursor on a row still untouched. With `ended`, every row is finished.
  settle(ended = false) {
    const rows = this.rows();
    const buffer = this.terminal.buffer.active;
    const cursorRow = buffer.cursorY;
    if (this.repainted && !ended) {
      // The answer being typed is still to come, whole, once it is ended.
      this.repainted = false;
      const typing = this.said[cursorRow] || '';
      this.said = rows.map(({ text }) => text);
      this.said[cursorRow] = rows[cursorRow].text.startsWith(typing.trimEnd()) ? typing :
        rows[cursorRow].full.slice(0, buffer.cursorX);
      return;
    }
    this.followScroll(rows, cursorRow);
    const lines = [];
    rows.forEach(({ text, full }, y) => {
      const said = this.said[y] || '';
      if (!ended && y > cursorRow) return;
      if (!ended && y === cursorRow) {
        if (said !== '') return;
        const before = full.slice(0, buffer.cursorX);
        if (before.trim() !== '') lines.push(before);
        this.said[y] = before;
        return;
      }
      if (text === said) return;
      const rest = text.startsWith(said.trimEnd()) ? text.slice(Math.min(text.length, said.length)) : text;
      if (rest.trim() !== '') lines.push(rest);
      this.said[y] = text;
    });
    this.say(lines);
  }

  // The rows of the screen: `text` without its trailing blanks, `full` with them.
  rows() {
    const buffer = this.terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < this.terminal.rows; y++) {
      const line = buffer.getLine(buffer.baseY + y);
      const full = line ? line.translateToString(false) : '';
      rows.push({ text: full.replace(/\s+$/, ''), full });
    }
    return rows;
  }

  // Lines that ended on the last row push the rows above them up (the bottom row, outside
  // the text, stays): what was said moves with its row, and a row pushed off the top is
  // gone. The shift is the smallest that leaves every row said so far under what now
  // stands there. When none does, the rows were painted again in another place: on a
  // terminal of fewer columns, whose window onto the screen has moved sideways with the
  // cursor; the rows above the cursor then stand as said.
  followScroll(rows, cursorRow) {
    const last = rows.length - 1;
    const fits = (shift) => this.said.every((said, y) => y === last || y < shift ||
      said.trim() === '' || rows[y - shift].text.startsWith(said.trimEnd()));
    let shift = 0;
    while (shift < last && !fits(shift)) shift++;
    if (shift === last) {
      for (let y = 0; y < cursorRow; y++) this.said[y] = rows[y].text;
      return;
    }
    if (shift === 0) return;
    const bottom = this.said[last];
    this.said = this.said.slice(shift, last);
    this.said[last] = bottom;
  }

  // Each line is an element of its own, added to the region's end; the oldest go once there
  // are many (a log's removals are not read).
  say(lines) {
    for (const line of lines) {
      const element = document.createElement('p');
      element.textContent = line;
      this.region.append(element);
    }
    while (this.region.childElementCount > ScreenLines.kept) this.region.firstElementChild.remove();
  }
}
ScreenLines.kept = 100;
