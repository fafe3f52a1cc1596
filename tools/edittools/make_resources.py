#!/usr/bin/env python3
# Writes the modify tools' toolbar records (toolbars.bin: eight 17-byte
# records, byte 1 0x10, and the closing 0) and their button strips: bitmaps
# 46 and 48 (eight 16x15 buttons) and 47 and 49 (eight 24x23 buttons), 16
# colours.  Run it again after changing a picture.
import math
import struct

# The standard 16-colour palette (red, green, blue).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
FACE, DARK, BLACK, RED, BLUE = 7, 8, 0, 9, 12  # palette indices


def line(px, x0, y0, x1, y1, colour):
    n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(n + 1):
        t = i / n
        x, y = round(x0 + t * (x1 - x0)), round(y0 + t * (y1 - y0))
        if 0 <= y < len(px) and 0 <= x < len(px[0]):
            px[y][x] = colour


def arc(px, cx, cy, r, a0, a1, colour):
    steps = 48
    pts = [(cx + r * math.cos(a0 + (a1 - a0) * i / steps), cy - r * math.sin(a0 + (a1 - a0) * i / steps))
           for i in range(steps + 1)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        line(px, x0, y0, x1, y1, colour)


def button(px, index, x, w, h):
    s = (w - 4) / 12.0  # drawing unit: a 12x11 grid inside the button
    X = lambda u: x + 2 + u * s
    Y = lambda v: 2 + v * s
    if index == 0:    # line length: a line with a dimension bar
        line(px, X(1), Y(8), X(11), Y(8), BLACK); line(px, X(1), Y(4), X(11), Y(4), BLUE)
        line(px, X(1), Y(3), X(1), Y(5), BLUE); line(px, X(11), Y(3), X(11), Y(5), BLUE)
    elif index == 1:  # shrink / extend: a line reaching a wall
        line(px, X(10), Y(0), X(10), Y(11), BLACK); line(px, X(1), Y(6), X(6), Y(6), BLACK)
        line(px, X(6), Y(6), X(10), Y(6), RED)
    elif index == 2:  # trim: two edges, the piece between them red
        line(px, X(3), Y(0), X(3), Y(11), BLACK); line(px, X(8), Y(0), X(8), Y(11), BLACK)
        line(px, X(0), Y(5), X(3), Y(5), BLUE); line(px, X(3), Y(5), X(8), Y(5), RED)
        line(px, X(8), Y(5), X(11), Y(5), BLUE)
    elif index == 3:  # stretch: a dashed window and an arrow
        for u in range(0, 12, 2):
            line(px, X(u), Y(1), X(u + 1), Y(1), DARK); line(px, X(u), Y(10), X(u + 1), Y(10), DARK)
        line(px, X(2), Y(6), X(10), Y(6), BLACK); line(px, X(10), Y(6), X(8), Y(4), BLACK)
        line(px, X(10), Y(6), X(8), Y(8), BLACK)
    elif index == 4:  # arc complement: an arc and its complement
        arc(px, X(6), Y(6), 4.5 * s, 0.3, 2.8, BLACK); arc(px, X(6), Y(6), 4.5 * s, 2.8, 6.58, RED)
    elif index == 5:  # split: a line with a cut mark
        line(px, X(0), Y(8), X(11), Y(3), BLACK); line(px, X(5), Y(2), X(7), Y(9), RED)
    elif index == 6:  # line split
        line(px, X(0), Y(6), X(5), Y(6), BLACK); line(px, X(7), Y(6), X(11), Y(6), BLUE)
    else:             # arc split
        arc(px, X(6), Y(8), 5 * s, 0, 1.5, BLACK); arc(px, X(6), Y(8), 5 * s, 1.7, 3.14, BLUE)


def strip(w, h):
    px = [[FACE] * (8 * w) for _ in range(h)]
    for i in range(8):
        button(px, i, i * w, w, h)
    return px


def write_bmp(path, px):
    h, w = len(px), len(px[0])
    row = ((w * 4 + 31) // 32) * 4
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        r = bytearray(row)
        for x in range(w):
            r[x // 2] |= px[y][x] << (4 if x % 2 == 0 else 0)
        bits += r
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + bits)


if __name__ == "__main__":
    small, large = strip(16, 15), strip(24, 23)
    write_bmp("bitmap46.bmp", small)
    write_bmp("bitmap48.bmp", small)
    write_bmp("bitmap47.bmp", large)
    write_bmp("bitmap49.bmp", large)
    with open("toolbars.bin", "wb") as f:
        f.write((bytes([0, 0x10]) + bytes(15)) * 8 + bytes([0]))
