#!/usr/bin/env python3
"""Writes the seed bitmaps of the DIB-reading fuzz target (fuzz/seeds/dib_read):
one file per supported format, with and without file header, info and core
headers."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds", "dib_read")


def bmp(name, w, h, bits, core=False, file_header=True, colours=None):
    row = ((w * bits + 31) // 32) * 4
    img = bytearray()
    for y in range(h):
        r = bytearray(row)
        for x in range(w):
            v = (x * 7 + y * 13) & 0xFF
            if bits == 24:
                r[3 * x:3 * x + 3] = bytes([v, 255 - v, (x * y) & 255])
            elif bits == 32:
                r[4 * x:4 * x + 4] = bytes([v, 255 - v, (x * y) & 255, 0])
            elif bits == 8:
                r[x] = v
            elif bits == 4:
                r[x // 2] |= (v & 15) << (0 if x & 1 else 4)
            elif bits == 1 and (x + y) & 1:
                r[x // 8] |= 0x80 >> (x & 7)
        img += r
    n = (1 << bits) if bits <= 8 else 0
    if colours is not None:
        n = colours
    step = max(n - 1, 1)
    if core:
        hdr = struct.pack("<IHHHH", 12, w, h, 1, bits)
        table = b"".join(bytes([i * 255 // step, (i * 37) & 255, 255 - i * 255 // step]) for i in range(n))
    else:
        hdr = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(img), 2835, 2835, colours or 0, 0)
        table = b"".join(bytes([i * 255 // step, (i * 37) & 255, 255 - i * 255 // step, 0]) for i in range(n))
    body = hdr + table + img
    if file_header:
        body = struct.pack("<HIHHI", 0x4D42, 14 + len(body), 0, 0, 14 + len(hdr) + len(table)) + body
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(body)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    bmp("mono_8x8.bmp", 8, 8, 1)
    bmp("vga_13x5.bmp", 13, 5, 4)
    bmp("gray_16x16.bmp", 16, 16, 8)
    bmp("used17_10x10.bmp", 10, 10, 8, colours=17)
    bmp("rgb_9x7.bmp", 9, 7, 24)
    bmp("rgba_12x12.bmp", 12, 12, 32)
    bmp("core_6x6.bmp", 6, 6, 24, core=True)
    bmp("core4_7x3.bmp", 7, 3, 4, core=True)
    bmp("bare_8x8.bmp", 8, 8, 24, file_header=False)
