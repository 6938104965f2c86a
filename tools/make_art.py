#!/usr/bin/env python3
"""Draws the diary's artwork and writes res/diary.ico and res/splash.bmp.

The picture is a closed notebook seen from the front: a blue cover with a
spine band, a page block showing at the right and bottom edges, a small
calendar card on the cover (red header, grid of days, today in red) and a red
bookmark ribbon hanging below. Everything is drawn into pixel arrays and
written with struct, so the output is the same byte for byte on every run.

Usage: tools/make_art.py [output folder]   (default: res/ beside tools/)
"""

import os
import struct
import sys

# ---------------------------------------------------------------------------
# Drawing in logical colours: each pixel holds a letter naming its role, so
# one drawing serves the 16-colour, 256-colour, monochrome and true-colour
# renderings.
#   .  transparent      K  outline           N  spine
#   B  cover            P  page              p  page line
#   C  calendar card    H  card header       g  day cell
#   t  today cell       O  card ring         R  ribbon
#   r  ribbon shade     T  text              S  text shadow

TRANSPARENT = "."


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [[TRANSPARENT] * width for _ in range(height)]

    def put(self, x, y, role):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = role

    def fill(self, x0, y0, x1, y1, role):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, role)

    def frame(self, x0, y0, x1, y1, inside, edge="K"):
        self.fill(x0, y0, x1, y1, edge)
        self.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside)


def draw_book(c, g):
    """Draws the notebook on canvas c with the geometry g (a dict)."""
    x0, y0, x1, y1 = g["cover"]
    d = g["depth"]

    # Page block behind the cover, showing at the right and bottom; every
    # other line darker, as page edges are.
    c.frame(x0 + d, y0 + d, x1 + d, y1 + d, "P")
    for i in range(1, d + 1, 2):
        c.fill(x1 + i, y0 + d + 1, x1 + i, y1 + d - 1, "p")
        c.fill(x0 + d + 1, y1 + i, x1 + d - 1, y1 + i, "p")

    # Cover with its spine.
    c.frame(x0, y0, x1, y1, "B")
    c.fill(x0 + 1, y0 + 1, x0 + g["spine"], y1 - 1, "N")

    # Calendar card: header, two rings, a grid of day cells, today in red.
    cx0, cy0, cx1, cy1 = g["card"]
    c.frame(cx0, cy0, cx1, cy1, "C")
    c.fill(cx0 + 1, cy0 + 1, cx1 - 1, cy0 + g["header"], "H")
    ring_top, ring_bottom = g["ring_rows"]
    for rx in g["ring_columns"]:
        c.fill(rx, ring_top, rx, ring_bottom, "O")
    size = g["cell"]
    for row, cy in enumerate(g["cell_rows"]):
        for col, cx in enumerate(g["cell_columns"]):
            role = "t" if (col, row) == g["today"] else "g"
            c.fill(cx, cy, cx + size - 1, cy + size - 1, role)

    # Ribbon hanging from between the pages, with a notched end.
    rx0, rx1 = g["ribbon_columns"]
    top, bottom = g["ribbon_rows"]
    c.fill(rx0 - 1, top, rx1 + 1, bottom, "K")
    c.fill(rx0, top, rx1, bottom, "R")
    c.fill(rx1, top, rx1, bottom, "r")
    # A V cut into the end, widest at the bottom row.
    middle = (rx0 + rx1) // 2
    for i in range(g["notch"]):
        half = g["notch"] - 1 - i
        for x in range(middle - half, middle + half + 1):
            c.put(x, bottom - i, TRANSPARENT)
    return c


BOOK_32 = {
    "cover": (3, 1, 25, 26),
    "depth": 3,
    "spine": 2,
    "card": (8, 5, 22, 21),
    "header": 3,
    "ring_columns": (11, 19),
    "ring_rows": (3, 6),
    "cell": 2,
    "cell_columns": (10, 13, 16, 19),
    "cell_rows": (11, 14, 17),
    "today": (2, 1),
    "ribbon_columns": (18, 20),
    "ribbon_rows": (27, 31),
    "notch": 1,
}

BOOK_SPLASH = {
    "cover": (12, 3, 45, 47),
    "depth": 4,
    "spine": 4,
    "card": (21, 10, 41, 33),
    "header": 5,
    "ring_columns": (25, 26, 36, 37),
    "ring_rows": (7, 12),
    "cell": 3,
    "cell_columns": (24, 28, 32, 36),
    "cell_rows": (19, 23, 27),
    "today": (2, 1),
    "ribbon_columns": (31, 35),
    "ribbon_rows": (48, 57),
    "notch": 2,
}


# At 16 x 16 the shapes are drawn by hand: the card loses its outline and
# keeps three by two days, the ribbon is two pixels wide.
BOOK_16 = [
    "KKKKKKKKKKKKKK..",
    "KNBBBBBBBBBBBK..",
    "KNBBBOBBBOBBBKKK",
    "KNBBHOHHHOHBBKPK",
    "KNBBHHHHHHHBBKPK",
    "KNBBCCCCCCCBBKPK",
    "KNBBCgCgCgCBBKPK",
    "KNBBCCCCCCCBBKPK",
    "KNBBCgCtCgCBBKPK",
    "KNBBCCCCCCCBBKPK",
    "KNBBBBBBBBBBBKPK",
    "KNBBBBBBBBBBBKPK",
    "KKKKKKKKKKKKKKPK",
    "..KPPPPPKRrKPPPK",
    "..KKKKKKKRrKKKKK",
    "........KRrK....",
]


def canvas_of(rows):
    c = Canvas(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        assert len(row) == c.width
        for x, role in enumerate(row):
            c.put(x, y, role)
    return c


# ---------------------------------------------------------------------------
# Colours.

# The standard 16-colour palette, in its usual order.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

ROLES_16 = {
    "K": (0, 0, 0), "N": (0, 0, 255), "B": (0, 0, 128), "P": (255, 255, 255),
    "p": (192, 192, 192), "C": (255, 255, 255), "H": (255, 0, 0), "g": (128, 128, 128),
    "t": (255, 0, 0), "O": (128, 128, 128), "R": (255, 0, 0), "r": (128, 0, 0),
}


def mix(a, b, f):
    return tuple(int(round(a[i] + (b[i] - a[i]) * f)) for i in range(3))


def true_colour(role, x, y, width, height):
    """The richer colours of the 256-colour icon and the splash picture."""
    fy = y / max(height - 1, 1)
    fx = x / max(width - 1, 1)
    if role == "K":
        return (24, 28, 48)
    if role == "N":
        return mix((22, 38, 98), (14, 24, 70), fy)
    if role == "B":
        # Light from the top left.
        return mix((66, 108, 206), (30, 58, 148), (fx + fy) / 2)
    if role == "P":
        return (250, 247, 236)
    if role == "p":
        return (206, 200, 186)
    if role == "C":
        return (255, 255, 255)
    if role == "H":
        return mix((226, 52, 52), (190, 30, 36), fy)
    if role == "g":
        return (150, 156, 170)
    if role == "t":
        return (214, 36, 40)
    if role == "O":
        return (96, 100, 112)
    if role == "R":
        return (206, 32, 44)
    if role == "r":
        return (140, 18, 28)
    if role == "T":
        return (26, 44, 118)
    if role == "S":
        return (196, 186, 160)
    raise ValueError(role)


def mono(role):
    """1 for white, 0 for black: white cover, card and pages in black lines."""
    return 1 if role in ("B", "P", "C") else 0


# ---------------------------------------------------------------------------
# Icon file: an ICONDIR, one ICONDIRENTRY per image, then each image as a
# BITMAPINFOHEADER (height doubled for the two masks), its palette, the XOR
# bitmap and the AND mask, both bottom-up with rows padded to 32 bits.


def pack_rows(rows, bits):
    """Packs rows of palette indices, bottom row first, each to 32 bits."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        acc = 0
        count = 0
        for index in row:
            acc = (acc << bits) | index
            count += bits
            if count == 8:
                line.append(acc)
                acc = 0
                count = 0
        if count:
            line.append(acc << (8 - count))
        while len(line) % 4:
            line.append(0)
        out += line
    return bytes(out)


def icon_image(canvas, bits, palette, index_of):
    w, h = canvas.width, canvas.height
    xor_rows = []
    and_rows = []
    for y in range(h):
        xor_row = []
        and_row = []
        for x in range(w):
            role = canvas.px[y][x]
            if role == TRANSPARENT:
                xor_row.append(0)
                and_row.append(1)
            else:
                xor_row.append(index_of(role, x, y))
                and_row.append(0)
        xor_rows.append(xor_row)
        and_rows.append(and_row)
    xor = pack_rows(xor_rows, bits)
    mask = pack_rows(and_rows, 1)
    colours = 1 << bits
    assert len(palette) == colours
    header = struct.pack(
        "<IiiHHIIiiII", 40, w, h * 2, 1, bits, 0, len(xor) + len(mask), 0, 0, 0, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + pal + xor + mask


def image_16(canvas):
    def index_of(role, x, y):
        return VGA.index(ROLES_16[role])
    return icon_image(canvas, 4, VGA, index_of)


def image_256(canvas):
    w, h = canvas.width, canvas.height
    colours = sorted({true_colour(canvas.px[y][x], x, y, w, h)
                      for y in range(h) for x in range(w)
                      if canvas.px[y][x] != TRANSPARENT})
    # Black first, so the transparent pixels' index 0 is black as the mask
    # rules want; the rest in a fixed order, then black padding.
    palette = [(0, 0, 0)] + [c for c in colours if c != (0, 0, 0)]
    assert len(palette) <= 256
    palette += [(0, 0, 0)] * (256 - len(palette))

    def index_of(role, x, y):
        return palette.index(true_colour(role, x, y, w, h))
    return icon_image(canvas, 8, palette, index_of)


def image_mono(canvas):
    def index_of(role, x, y):
        return mono(role)
    return icon_image(canvas, 1, [(0, 0, 0), (255, 255, 255)], index_of)


def write_icon(path, images):
    """images: (width, height, colour count byte, bits, data) tuples."""
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for w, h, count, bits, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, count, 0, 1, bits, len(data), offset)
        offset += len(data)
    for image in images:
        out += image[4]
    with open(path, "wb") as f:
        f.write(out)


# ---------------------------------------------------------------------------
# The splash picture: the notebook at the left, the product's name at the
# right in a small pixel font, on a warm paper background.

# Glyphs of 9 rows: 7 above the baseline, 2 below it for descenders.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", ".....", "....."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".....", "....."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."],
    "l": ["##", ".#", ".#", ".#", ".#", ".#", ".#", "..", ".."],
    "i": ["#", ".", "#", "#", "#", "#", "#", ".", "."],
    "r": ["....", "....", "#.##", "##..", "#...", "#...", "#...", "....", "...."],
    "y": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", "....#", ".###."],
    " ": ["..."] * 9,
}


def text_width(text):
    return sum(len(GLYPHS[ch][0]) for ch in text) + len(text) - 1


def draw_text(c, text, left, top, scale):
    """Draws text with a one-pixel shadow below right, at the given scale."""
    for role, shift in (("S", 1), ("T", 0)):
        x = left
        for ch in text:
            glyph = GLYPHS[ch]
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit == "#":
                        c.fill(x + gx * scale + shift, top + gy * scale + shift,
                               x + gx * scale + scale - 1 + shift,
                               top + gy * scale + scale - 1 + shift, role)
            x += (len(glyph[0]) + 1) * scale


def background(x, y, width, height):
    edge = (150, 132, 100)
    if x in (0, width - 1) or y in (0, height - 1):
        return edge
    return mix((255, 251, 238), (236, 226, 200), y / (height - 1))


def write_splash(path):
    width, height = 180, 60
    c = Canvas(width, height)
    draw_book(c, BOOK_SPLASH)

    scale = 2
    lines = ["A Tamsel", "Diary"]
    area_left, area_right = 62, width - 6
    tops = (9, 31)
    for text, top in zip(lines, tops):
        left = area_left + (area_right - area_left - text_width(text) * scale) // 2
        draw_text(c, text, left, top, scale)

    rows = bytearray()
    for y in reversed(range(height)):  # bottom-up
        line = bytearray()
        for x in range(width):
            role = c.px[y][x]
            if role == TRANSPARENT:
                r, g, b = background(x, y, width, height)
            else:
                r, g, b = true_colour(role, x, y, width, height)
            line += bytes((b, g, r))
        while len(line) % 4:
            line.append(0)
        rows += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(file_header + info + rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res")
    big = draw_book(Canvas(32, 32), BOOK_32)
    small = canvas_of(BOOK_16)
    write_icon(os.path.join(out, "diary.ico"), [
        (32, 32, 16, 4, image_16(big)),
        (32, 32, 0, 8, image_256(big)),
        (32, 32, 2, 1, image_mono(big)),
        (16, 16, 16, 4, image_16(small)),
    ])
    write_splash(os.path.join(out, "splash.bmp"))


if __name__ == "__main__":
    main()
