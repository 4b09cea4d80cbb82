#!/usr/bin/env python3
"""Turns a terminal screen captured with `tmux capture-pane -p -e` into an SVG picture.

Every cell is drawn in a monospace font on a fixed grid, in the colours its SGR codes give,
with the sixteen colours of the PC text palette. The capture leaves out the erased cells at
the end of each row (and whole erased rows), so the picture is first painted in the
background of the screen's clear, and those cells show in it as they are.

    screen_to_svg.py [--columns 80] [--rows 25] [--background 41] [--title TEXT]
                     < capture > screen.svg
"""

import argparse
import re
import sys
from xml.sax.saxutils import escape

# The PC palette by terminal colour number: black, red, green, yellow (brown), blue,
# magenta, cyan, white; then the bright eight.
PALETTE = [
    "000000", "AA0000", "00AA00", "AA5500", "0000AA", "AA00AA", "00AAAA", "AAAAAA",
    "555555", "FF5555", "55FF55", "FFFF55", "5555FF", "FF55FF", "55FFFF", "FFFFFF",
]
DEFAULT_FOREGROUND = PALETTE[7]  # light grey, as a PC screen starts
DEFAULT_BACKGROUND = PALETTE[0]

CELL_WIDTH = 9
CELL_HEIGHT = 18
FONT_SIZE = 15
BASELINE = 14  # from the top of a cell
FONT = "'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace"

ESCAPE = re.compile(r"\x1b(?:\[([0-9;:?]*)([@-~])|\][^\x07\x1b]*(?:\x07|\x1b\\)?|.)")


def colour_256(number):
    """The colour of a 256-colour index: the palette, the 6 x 6 x 6 cube, the grey ramp."""
    if number < 16:
        return PALETTE[number]
    if number < 232:
        number -= 16
        levels = [0 if level == 0 else 55 + 40 * level
                  for level in (number // 36, number // 6 % 6, number % 6)]
        return "".join(f"{level:02X}" for level in levels)
    grey = 8 + 10 * (number - 232)
    return f"{grey:02X}" * 3


class Attributes:
    """The SGR state in force: colours as RRGGBB (None is the terminal's default)."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.foreground = None
        self.background = None
        self.bold = False
        self.reverse = False

    def apply(self, parameters):
        values = [int(p) if p.isdigit() else 0 for p in re.split("[;:]", parameters)]
        i = 0
        while i < len(values):
            value = values[i]
            if value == 0:
                self.reset()
            elif value == 1:
                self.bold = True
            elif value == 22:
                self.bold = False
            elif value == 7:
                self.reverse = True
            elif value == 27:
                self.reverse = False
            elif 30 <= value <= 37:
                self.foreground = PALETTE[value - 30]
            elif 90 <= value <= 97:
                self.foreground = PALETTE[value - 90 + 8]
            elif value == 39:
                self.foreground = None
            elif 40 <= value <= 47:
                self.background = PALETTE[value - 40]
            elif 100 <= value <= 107:
                self.background = PALETTE[value - 100 + 8]
            elif value == 49:
                self.background = None
            elif value in (38, 48) and i + 1 < len(values):
                if values[i + 1] == 5 and i + 2 < len(values):
                    colour = colour_256(values[i + 2] % 256)
                    i += 2
                elif values[i + 1] == 2 and i + 4 < len(values):
                    colour = "".join(f"{v % 256:02X}" for v in values[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                if value == 38:
                    self.foreground = colour
                else:
                    self.background = colour
            i += 1

    def colours(self):
        foreground = self.foreground or DEFAULT_FOREGROUND
        background = self.background or DEFAULT_BACKGROUND
        return (background, foreground) if self.reverse else (foreground, background)


def read_cells(capture, columns, rows, clear_background):
    """The screen as rows of (glyph, foreground, background, bold); missing cells are blanks
    in the background of the clear. The SGR state runs on from one row to the next, as tmux
    writes it."""
    blank = (" ", DEFAULT_FOREGROUND, clear_background, False)
    screen = [[blank] * columns for _ in range(rows)]
    attributes = Attributes()
    for row, line in enumerate(capture.split("\n")[:rows]):
        column = 0
        position = 0
        while position < len(line):
            match = ESCAPE.match(line, position)
            if match:
                if match.group(2) == "m":
                    attributes.apply(match.group(1))
                position = match.end()
                continue
            glyph = line[position]
            position += 1
            if glyph < " " or column >= columns:
                continue
            foreground, background = attributes.colours()
            screen[row][column] = (glyph, foreground, background, attributes.bold)
            column += 1
    return screen


def runs(keys):
    """Runs of neighbouring equal keys: (first column, length)."""
    start = 0
    for column in range(1, len(keys) + 1):
        if column == len(keys) or keys[column] != keys[start]:
            yield start, column - start
            start = column


def svg(screen, columns, rows, clear_background, title):
    width = columns * CELL_WIDTH
    height = rows * CELL_HEIGHT
    label = escape(title, {'"': "&quot;"})
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" role="img" aria-label="{label}">',
        f'<title>{escape(title)}</title>',
        f'<rect width="{width}" height="{height}" fill="#{clear_background}"/>',
    ]
    for row, cells in enumerate(screen):
        backgrounds = [cell[2] for cell in cells]
        for start, length in runs(backgrounds):
            background = backgrounds[start]
            if background != clear_background:
                out.append(f'<rect x="{start * CELL_WIDTH}" y="{row * CELL_HEIGHT}" '
                           f'width="{length * CELL_WIDTH}" height="{CELL_HEIGHT}" '
                           f'fill="#{background}"/>')
    out.append(f'<g font-family="{FONT}" font-size="{FONT_SIZE}" '
               'xml:space="preserve" style="white-space: pre">')
    for row, cells in enumerate(screen):
        # A blank shows no foreground: it joins the text before it, so that a sentence in
        # one colour is one run. Blanks before the first glyph of a row belong to no run.
        keys = []
        for glyph, foreground, _, bold in cells:
            keys.append(keys[-1] if glyph == " " and keys else
                        None if glyph == " " else (foreground, bold))
        for start, length in runs(keys):
            if keys[start] is None:
                continue
            foreground, bold = keys[start]
            text = "".join(cell[0] for cell in cells[start:start + length]).rstrip(" ")
            x = start * CELL_WIDTH
            weight = ' font-weight="bold"' if bold else ""
            out.append(f'<text x="{x}" y="{row * CELL_HEIGHT + BASELINE}" fill="#{foreground}"'
                       f'{weight} textLength="{len(text) * CELL_WIDTH}">{escape(text)}</text>')
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--background", default="41",
                        help="the SGR background of the screen's clear (default 41, red)")
    parser.add_argument("--title", default="A terminal screen",
                        help="the picture's title, for readers that cannot see it")
    arguments = parser.parse_args()
    clear = Attributes()
    clear.apply(arguments.background)
    clear_background = clear.background or DEFAULT_BACKGROUND
    capture = sys.stdin.buffer.read().decode("utf-8", errors="replace")
    screen = read_cells(capture, arguments.columns, arguments.rows, clear_background)
    sys.stdout.write(svg(screen, arguments.columns, arguments.rows, clear_background,
                         arguments.title))


if __name__ == "__main__":
    main()
