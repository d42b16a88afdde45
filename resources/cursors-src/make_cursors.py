#!/usr/bin/env python3
"""Draws Veilmark's two pointer files from the pixel maps below.

HAND-M.CUR  the hand shown over the push buttons (a cursor: it carries its hotspot)
drag.ico    the symbol the file list shows while an entry is held (an icon)

Both are 32 x 32, 32-bit with alpha, written as the classic bitmap entry (XOR image plus AND
mask) that every reader of these formats understands. Run it from anywhere:
    python3 resources/cursors-src/make_cursors.py
and commit the two files it rewrites beside this folder.
"""

import pathlib
import struct

SIZE = 32

# One character per pixel: "." transparent, "K" outline, "W" face, "G" shade.
COLOURS = {
    "K": (0, 0, 0, 255),
    "W": (255, 255, 255, 255),
    "G": (150, 150, 150, 255),
}

# A hand with its index finger raised; the fingertip is the hotspot.
HAND = [
    "",
    "        KK",
    "       KWWK",
    "       KWWK",
    "       KWWK",
    "       KWWK",
    "       KWWKKK",
    "       KWWKWWKKK",
    "       KWWKWWKWWK",
    "       KWWKWWKWWKKK",
    "  KK   KWWKWWKWWKWWK",
    " KWWK  KWWKWWKWWKWWK",
    " KWWWK KWWWWWWWWWWWK",
    "  KWWWKKWWWWWWWWWWWK",
    "   KWWWKWWWWWWWWWWWK",
    "    KWWWWWWWWWWWWWWK",
    "    KWWWWWWWWWWWWWWK",
    "     KWWWWWWWWWWWWWK",
    "     KWWWWWWWWWWWWK",
    "      KWWWWWWWWWWWK",
    "      KWWWWWWWWWWK",
    "       KWWWWWWWWWK",
    "       KGGGGGGGGGK",
    "       KKKKKKKKKKK",
]
HAND_HOTSPOT = (8, 1)

# A list entry with an arrow up and an arrow down: "this entry moves".
_ARROW_UP = [
    "",
    "               KK",
    "              KWWK",
    "             KWWWWK",
    "            KWWWWWWK",
    "           KWWWWWWWWK",
    "          KKKKWWWWKKKK",
    "             KWWWWK",
    "             KWWWWK",
    "             KWWWWK",
]
_ENTRY = [
    "    KKKKKKKKKKKKKKKKKKKKKKKK",
    "    KWWWWWWWWWWWWWWWWWWWWWWK",
    "    KWWWWWWWWWWWWWWWWWWWWWWK",
    "    KWWGGGGGGGGGGGGGGGGGGWWK",
    "    KWWWWWWWWWWWWWWWWWWWWWWK",
    "    KWWGGGGGGGGGGGGGWWWWWWWK",
    "    KWWWWWWWWWWWWWWWWWWWWWWK",
    "    KWWGGGGGGGGGGGGGGGGWWWWK",
    "    KWWWWWWWWWWWWWWWWWWWWWWK",
    "    KWWWWWWWWWWWWWWWWWWWWWWK",
    "    KKKKKKKKKKKKKKKKKKKKKKKK",
]
DRAG = _ARROW_UP + _ENTRY + list(reversed(_ARROW_UP[1:]))


def pixels(rows):
    """The map as SIZE rows of SIZE (r, g, b, a) tuples, top row first."""
    if len(rows) > SIZE or any(len(row) > SIZE for row in rows):
        raise ValueError("pixel map larger than %d x %d" % (SIZE, SIZE))
    grid = []
    for y in range(SIZE):
        row = rows[y] if y < len(rows) else ""
        grid.append([COLOURS.get(row[x], (0, 0, 0, 0)) if x < len(row) else (0, 0, 0, 0)
                     for x in range(SIZE)])
    return grid


def bitmap_entry(grid):
    """BITMAPINFOHEADER, the bottom-up BGRA image and the bottom-up AND mask (1 = transparent)."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = bytearray()
    mask = bytearray()
    for row in reversed(grid):
        for r, g, b, a in row:
            image += bytes((b, g, r, a))
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (SIZE - 1 - x)
        mask += bits.to_bytes(SIZE // 8, "big")  # rows of 32 bits need no padding
    return header + bytes(image) + bytes(mask)


def icon_file(grid, kind, hotspot=(0, 0)):
    """kind 1 writes an icon, kind 2 a cursor whose entry carries the hotspot."""
    entry = bitmap_entry(grid)
    directory = struct.pack("<HHH", 0, kind, 1)
    if kind == 1:
        planes, bits = 1, 32
    else:
        planes, bits = hotspot
    record = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, planes, bits, len(entry), 6 + 16)
    return directory + record + entry


def main():
    out = pathlib.Path(__file__).resolve().parent.parent
    (out / "HAND-M.CUR").write_bytes(icon_file(pixels(HAND), 2, HAND_HOTSPOT))
    (out / "drag.ico").write_bytes(icon_file(pixels(DRAG), 1))


if __name__ == "__main__":
    main()
