#!/usr/bin/env python3
"""Writes the layer picker's three icons (32 x 32, 16 colours): 104 an eye,
105 a snowflake, 106 an open book, each drawn within the top-left 16 x 13
pixels, the rest transparent.  Run from this folder to remake them."""
import struct

# Pictures: one character a pixel ('.' transparent), 16 wide, 13 high.
EYE = [
    "................",
    "................",
    "................",
    ".....######.....",
    "...##......##...",
    "..#...####...#..",
    ".#...##WW##...#.",
    "#....##WW##....#",
    ".#...######...#.",
    "..#...####...#..",
    "...##......##...",
    ".....######.....",
    "................",
]
SNOWFLAKE = [
    ".......B........",
    ".....B.B.B......",
    "......BBB.......",
    "..B....B....B...",
    "...B...B...B....",
    "BB..B..B..B..BB.",
    "..BBBBBBBBBBB...",
    "BB..B..B..B..BB.",
    "...B...B...B....",
    "..B....B....B...",
    "......BBB.......",
    ".....B.B.B......",
    ".......B........",
]
BOOK = [
    "................",
    ".###.......###..",
    "#WWW##...##WWW#.",
    "#W##WW#.#WW##W#.",
    "#WWWWW#.#WWWWW#.",
    "#W###W#.#W###W#.",
    "#WWWWW#.#WWWWW#.",
    "#W###W#.#W###W#.",
    "#WWWWW#.#WWWWW#.",
    "#WWWW##.##WWWW#.",
    ".####..#..####..",
    "......###.......",
    "................",
]

# The 16 standard colours; the pictures use black, white and blue.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INDEX = {"#": 0, "W": 15, "B": 12}


def icon(picture):
    size = 32
    pixels = [[0] * size for _ in range(size)]
    mask = [[1] * size for _ in range(size)]
    for y, row in enumerate(picture):
        for x, c in enumerate(row):
            if c != ".":
                pixels[y][x] = INDEX[c]
                mask[y][x] = 0
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = b""
    for y in reversed(range(size)):  # bottom row first
        row = pixels[y]
        xor += bytes((row[x] << 4) | row[x + 1] for x in range(0, size, 2))
    andmask = b""
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            bits = (bits << 1) | mask[y][x]
        andmask += struct.pack(">I", bits)
    image = header + colours + xor + andmask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22)
    return directory + image


for name, picture in (("eye.ico", EYE), ("snowflake.ico", SNOWFLAKE), ("book.ico", BOOK)):
    assert len(picture) == 13 and all(len(r) == 16 for r in picture)
    with open(name, "wb") as f:
        f.write(icon(picture))
