#!/usr/bin/env python3
"""Builds the LCD readout's dot-matrix TrueType face from its glyph table.

Usage:
    tools/make_dot_matrix_font.py GLYPH_TABLE OUTPUT.ttf

The table (resources/typefaces/DotMatrixGlyphs.txt) gives each glyph as rows
of 5 dots: seven rows on the baseline and, for descenders, two rows below it.
Every glyph is as wide as every other, like the cells of a display. The file
is the same on every run: its timestamps are fixed.
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "KIV Dot Matrix"
COLUMNS = 5
ROWS_ABOVE_BASELINE = 7
ROWS_BELOW_BASELINE = 2

# Font units: one dot cell is PITCH wide and high, the lit dot inside it DOT.
PITCH = 100
DOT = 80
CORNER = 24  # cut off each corner so that a dot reads as round
ADVANCE = (COLUMNS + 1) * PITCH
LEFT_MARGIN = PITCH // 2
ASCENT = (ROWS_ABOVE_BASELINE + 1) * PITCH
DESCENT = ROWS_BELOW_BASELINE * PITCH

# 2020-01-01, so the file does not change from one build to the next.
FIXED_TIMESTAMP = 3660681600


def read_glyphs(path):
    """Code point -> list of rows, each a string of '#' and '.'."""
    glyphs = {}
    code, rows = None, []

    def finish(line_number):
        if code is None:
            return
        if len(rows) not in (ROWS_ABOVE_BASELINE, ROWS_ABOVE_BASELINE + ROWS_BELOW_BASELINE):
            sys.exit(f"{path}:{line_number}: glyph {code:04X} has {len(rows)} rows")
        if code in glyphs:
            sys.exit(f"{path}:{line_number}: glyph {code:04X} given twice")
        glyphs[code] = list(rows)

    with open(path, encoding="utf-8") as table:
        for number, raw in enumerate(table, 1):
            line = raw.rstrip("\n")
            if line.startswith("#") and code is None:
                continue
            if not line.strip():
                finish(number)
                code, rows = None, []
            elif code is None:
                code = int(line.split()[0], 16)
            elif len(line) != COLUMNS or set(line) - {"#", "."}:
                sys.exit(f"{path}:{number}: a row is {COLUMNS} of '#' and '.', not {line!r}")
            else:
                rows.append(line)
        finish(number)
    return glyphs


def draw_dot(pen, column, row):
    """One lit dot; row 0 is the top row, rows from 7 on lie below the baseline."""
    x0 = LEFT_MARGIN + column * PITCH + (PITCH - DOT) // 2
    y0 = (ROWS_ABOVE_BASELINE - 1 - row) * PITCH + (PITCH - DOT) // 2
    x1, y1 = x0 + DOT, y0 + DOT
    # Clockwise, as TrueType wants outer contours.
    points = [(x0 + CORNER, y1), (x1 - CORNER, y1), (x1, y1 - CORNER), (x1, y0 + CORNER),
              (x1 - CORNER, y0), (x0 + CORNER, y0), (x0, y0 + CORNER), (x0, y1 - CORNER)]
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


def build_font(glyphs, output):
    order = [".notdef"] + [f"uni{code:04X}" for code in sorted(glyphs)]
    outlines = {".notdef": TTGlyphPen(None).glyph()}
    for code, rows in glyphs.items():
        pen = TTGlyphPen(None)
        for row, dots in enumerate(rows):
            for column, dot in enumerate(dots):
                if dot == "#":
                    draw_dot(pen, column, row)
        outlines[f"uni{code:04X}"] = pen.glyph()

    builder = FontBuilder(ASCENT + DESCENT, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: f"uni{code:04X}" for code in glyphs})
    builder.setupGlyf(outlines)
    glyf = builder.font["glyf"]
    metrics = {}
    for name in order:
        glyph = glyf[name]
        metrics[name] = (ADVANCE, getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({"familyName": FAMILY, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                     usWinAscent=ASCENT, usWinDescent=DESCENT, usWeightClass=400)
    builder.setupPost(isFixedPitch=1)
    builder.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.save(output)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build_font(read_glyphs(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
