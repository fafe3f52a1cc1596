#!/usr/bin/env python3
"""Writes the common controls' standard toolbar strips (TB_ADDBITMAP and
TB_LOADIMAGES with HINST_COMMCTRL): the standard, view and history images,
16 by 15 each in the small strips and 24 by 24 in the large ones, drawn on
the light grey of button images (shown as the button face).  Run from this
folder."""
import struct

W, H = 16, 15
FACE = (192, 192, 192)
K, D, L, WH = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)
NAVY, BLUE, RED, YELLOW, OLIVE, GREEN, TEAL = (0, 0, 128), (0, 0, 255), (128, 0, 0), (255, 255, 0), (128, 128, 0), (0, 128, 0), (0, 128, 128)


class Pic:
    def __init__(self):
        self.px = [[FACE] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, edge, inside=None):
        if inside is not None:
            self.fill(x0, y0, x1, y1, inside)
        self.line(x0, y0, x1, y0, edge)
        self.line(x0, y1, x1, y1, edge)
        self.line(x0, y0, x0, y1, edge)
        self.line(x1, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def page(self, x0=3, y0=1, x1=12, y1=14):  # a sheet with a folded corner
        self.box(x0, y0, x1, y1, K, WH)
        self.line(x1 - 3, y0, x1, y0 + 3, K)
        self.fill(x1 - 2, y0, x1, y0 + 1, FACE)
        self.dot(x1, y0 + 2, FACE)

    def lines(self, x0, x1, ys, c=D):
        for y in ys:
            self.line(x0, y, x1, y, c)

    def arrow(self, x0, y, x1, c, head_left):  # a horizontal arrow
        self.line(x0, y, x1, y, c)
        self.line(x0, y + 1, x1, y + 1, c)
        tip = x0 if head_left else x1
        step = 1 if head_left else -1
        for i in range(1, 4):
            self.line(tip + step * i, y - i, tip + step * i, y + 1 + i, c)

    def folder(self, x0=1, y0=4, x1=13, y1=13, c=YELLOW):
        self.box(x0, y0, x1, y1, K, c)
        self.fill(x0 + 1, y0 - 1, x0 + 4, y0 - 1, K)

    def glass(self, x, y):  # a magnifying glass
        self.box(x, y, x + 5, y + 5, K, WH)
        self.line(x + 5, y + 5, x + 8, y + 8, K)
        self.line(x + 6, y + 5, x + 9, y + 8, K)

    def star(self, cx, cy, c):
        for dx, dy in [(0, -4), (0, -3), (-1, -2), (0, -2), (1, -2)]:
            self.dot(cx + dx, cy + dy, c)
        self.fill(cx - 4, cy - 1, cx + 4, cy - 1, c)
        self.fill(cx - 3, cy, cx + 3, cy, c)
        self.fill(cx - 2, cy + 1, cx + 2, cy + 1, c)
        self.fill(cx - 3, cy + 2, cx + 3, cy + 3, c)
        self.fill(cx - 1, cy + 2, cx + 1, cy + 2, c)
        self.dot(cx, cy + 3, FACE)


def std():
    out = []
    p = Pic()  # cut: scissors
    p.line(5, 1, 8, 8, K); p.line(10, 1, 7, 8, K)
    p.box(3, 9, 6, 12, NAVY); p.box(9, 9, 12, 12, NAVY)
    out.append(p)
    p = Pic()  # copy: two sheets
    p.box(1, 1, 8, 9, K, WH); p.lines(3, 6, [3, 5, 7])
    p.box(6, 5, 14, 14, K, WH); p.lines(8, 12, [7, 9, 11])
    out.append(p)
    p = Pic()  # paste: a board with a sheet
    p.box(1, 2, 10, 13, K, OLIVE); p.fill(4, 1, 7, 3, K)
    p.box(6, 6, 14, 14, K, WH); p.lines(8, 12, [8, 10, 12], NAVY)
    out.append(p)
    p = Pic()  # undo: a curved arrow to the left
    p.arrow(2, 5, 10, NAVY, True); p.line(11, 6, 12, 8, NAVY); p.line(12, 8, 12, 11, NAVY); p.line(11, 11, 8, 11, NAVY)
    out.append(p)
    p = Pic()  # redo: a curved arrow to the right
    p.arrow(5, 5, 13, NAVY, False); p.line(4, 6, 3, 8, NAVY); p.line(3, 8, 3, 11, NAVY); p.line(4, 11, 7, 11, NAVY)
    out.append(p)
    p = Pic()  # delete: a red cross
    for d in (0, 1):
        p.line(3 + d, 2, 12 + d, 11, RED); p.line(12 + d, 2, 3 + d, 11, RED)
    out.append(p)
    p = Pic()  # new file: an empty sheet
    p.page()
    out.append(p)
    p = Pic()  # open file: an open folder
    p.folder(); p.fill(3, 7, 14, 12, OLIVE); p.box(3, 7, 14, 12, K)
    out.append(p)
    p = Pic()  # save: a floppy disk
    p.box(1, 1, 14, 13, K, NAVY); p.box(4, 1, 11, 6, K, WH); p.fill(5, 9, 10, 13, L); p.fill(8, 10, 9, 12, NAVY)
    out.append(p)
    p = Pic()  # print preview: a sheet under a glass
    p.page(2, 1, 11, 14); p.lines(4, 9, [4, 6]); p.glass(6, 6)
    out.append(p)
    p = Pic()  # properties: a sheet with a check list
    p.box(2, 1, 13, 14, K, WH)
    for y in (3, 7, 11):
        p.box(4, y, 5, y + 1, K); p.line(7, y, 11, y, D)
    out.append(p)
    p = Pic()  # help: a question mark
    p.line(5, 3, 6, 2, NAVY); p.line(6, 2, 9, 2, NAVY); p.line(10, 3, 10, 5, NAVY); p.line(9, 6, 8, 7, NAVY)
    p.line(8, 8, 8, 9, NAVY); p.fill(7, 11, 8, 12, NAVY); p.line(11, 3, 11, 5, NAVY)
    out.append(p)
    p = Pic()  # find: a glass over a sheet
    p.page(); p.glass(2, 3)
    out.append(p)
    p = Pic()  # replace: a sheet, a glass and a line changed
    p.page(); p.lines(5, 10, [5, 7]); p.line(5, 10, 10, 10, RED); p.line(5, 11, 10, 11, RED)
    out.append(p)
    p = Pic()  # print: a printer
    p.box(4, 1, 11, 6, K, WH); p.box(1, 6, 14, 11, K, L); p.fill(3, 8, 4, 8, GREEN); p.box(3, 11, 12, 14, K, WH)
    out.append(p)
    return out


def view():
    out = []
    p = Pic()  # large icons
    for x in (2, 9):
        for y in (1, 8):
            p.box(x, y, x + 4, y + 4, NAVY, TEAL)
    out.append(p)
    p = Pic()  # small icons
    for x in (1, 8):
        for y in (2, 6, 10):
            p.box(x, y, x + 2, y + 2, NAVY, TEAL); p.line(x + 4, y + 1, x + 6, y + 1, K)
    out.append(p)
    p = Pic()  # list
    for y in (2, 6, 10):
        p.box(2, y, 4, y + 2, NAVY, TEAL); p.line(6, y + 1, 13, y + 1, K)
    out.append(p)
    p = Pic()  # details
    p.box(1, 1, 14, 13, K, WH); p.fill(2, 2, 13, 3, L)
    for y in (5, 8, 11):
        p.line(3, y, 6, y, K); p.line(8, y, 12, y, D)
    out.append(p)
    for label in range(4):  # sort by name, size, date, type: columns and an arrow
        p = Pic()
        p.box(1, 2, 10, 12, K, WH)
        p.fill(2 + label * 2, 3, 3 + label * 2, 11, NAVY)
        p.line(13, 2, 13, 12, K); p.line(11, 10, 13, 12, K); p.line(15, 10, 13, 12, K)
        out.append(p)
    p = Pic()  # parent folder: a folder and an arrow up
    p.folder(); p.line(8, 6, 8, 11, K); p.line(6, 8, 8, 6, K); p.line(10, 8, 8, 6, K)
    out.append(p)
    p = Pic()  # connect a network drive
    p.box(2, 2, 12, 8, K, L); p.fill(4, 4, 5, 5, GREEN); p.line(7, 8, 7, 12, K); p.line(2, 12, 12, 12, K)
    out.append(p)
    p = Pic()  # disconnect it
    p.box(2, 2, 12, 8, K, L); p.fill(4, 4, 5, 5, RED); p.line(7, 8, 7, 9, K); p.line(7, 11, 7, 12, K)
    p.line(2, 12, 12, 12, K)
    out.append(p)
    p = Pic()  # new folder: a folder with a spark
    p.folder(1, 5, 11, 13); p.line(13, 1, 13, 5, OLIVE); p.line(11, 3, 15, 3, OLIVE)
    out.append(p)
    return out


def hist():
    out = []
    p = Pic()  # back
    p.arrow(2, 6, 13, GREEN, True)
    out.append(p)
    p = Pic()  # forward
    p.arrow(2, 6, 13, GREEN, False)
    out.append(p)
    p = Pic()  # favorites: a folder with a star
    p.folder(); p.star(9, 9, RED)
    out.append(p)
    p = Pic()  # add to favorites
    p.folder(); p.star(9, 9, RED); p.line(2, 1, 2, 3, K); p.line(1, 2, 3, 2, K)
    out.append(p)
    p = Pic()  # a tree of folders
    p.fill(1, 1, 5, 4, YELLOW); p.box(1, 1, 5, 4, K); p.line(3, 5, 3, 12, K); p.line(3, 8, 7, 8, K)
    p.line(3, 12, 7, 12, K); p.box(8, 6, 12, 9, K, YELLOW); p.box(8, 10, 12, 13, K, YELLOW)
    out.append(p)
    return out


def write(name, pics, cell):
    cw, ch = cell
    w, h = cw * len(pics), ch
    rows = []
    for y in range(h):
        row = []
        for i, p in enumerate(pics):
            ox, oy = (cw - W) // 2, (ch - H) // 2
            for x in range(cw):
                sx, sy = x - ox, y - oy
                row.append(p.px[sy][sx] if 0 <= sx < W and 0 <= sy < H else FACE)
        rows.append(row)
    row_bytes = ((w * 3 + 3) // 4) * 4
    bits = b""
    for row in reversed(rows):  # bottom-up
        line = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in row)
        bits += line + b"\0" * (row_bytes - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 0, 0, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(name, "wb") as f:
        f.write(header + info + bits)


def main():
    for name, pics in (("std", std()), ("view", view()), ("hist", hist())):
        write(name + "_small.bmp", pics, (16, 15))
        write(name + "_large.bmp", pics, (24, 24))


if __name__ == "__main__":
    main()
