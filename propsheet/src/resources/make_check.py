#!/usr/bin/env python3
"""Writes the check list box's check image W95CHECK (12 x 12, 16 colours):
a sunken white box with a black check mark.  Run from this folder."""
import struct

# '#' black, 'd' dark grey, 'l' light grey, 'w' white.
PICTURE = [
    "dddddddddddw",
    "d##########w",
    "d#wwwwwwwwlw",
    "d#wwwwwww#lw",
    "d#wwwwww##lw",
    "d##www###wlw",
    "d###w###wwlw",
    "d#w#####wwlw",
    "d#ww###wwwlw",
    "d#www#wwwwlw",
    "dllllllllllw",
    "wwwwwwwwwwww",
]
# The standard 16-colour palette (red, green, blue).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
    (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0), (255, 0, 255),
    (255, 255, 0), (255, 255, 255),
]
INDEX = {"#": 0, "l": 7, "d": 8, "w": 15}


def main():
    w, h = 12, 12
    row_bytes = ((w * 4 + 31) // 32) * 4
    bits = b""
    for line in reversed(PICTURE):  # bottom-up
        row = bytearray(row_bytes)
        for x, c in enumerate(line):
            v = INDEX[c]
            row[x // 2] |= v << 4 if x % 2 == 0 else v
        bits += bytes(row)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(bits), 0, 0, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open("check.bmp", "wb") as f:
        f.write(header + info + palette + bits)


if __name__ == "__main__":
    main()
