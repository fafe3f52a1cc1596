#!/usr/bin/env python3
"""Writes DWF files from the format's opcode tables, apart from the filter's
own code: every single-byte opcode in its binary and readable form, the
extended opcodes, symbols, images, compressed blocks whose tokens sit at
the literal and match limits, and headers of versions 0.22 to 1.00.

Usage: make_dwf_files.py <folder>

Each file is <folder>/<name>.dwf; <folder>/manifest.txt lists
"<name> <graphics>": the number of graphics a reader makes at the top of
the drawing (a Gouraud opcode's pieces sit in one group; a symbol
definition makes none, its markers one each).
"""
import os
import struct
import sys


def i16(v):
    return struct.pack("<h", v)


def u16(v):
    return struct.pack("<H", v)


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def pt(x, y):
    return i32(x) + i32(y)


def pt16(x, y):
    return i16(x) + i16(y)


def count(n):
    return bytes([n]) if 1 <= n <= 255 else b"\x00" + u16(n)


def bgra(r, g, b, a=255):
    return bytes([b, g, r, a])


def file_of(version, body):
    return b"(DWF V" + version + b")" + body + b"(EndOfDWF)"


# --- An LZ encoder of the block format, written from its description -------

def compress(data, version):
    """Tokens of a block: literal runs and matches found by a plain search.
    Offsets follow the version's rule (distance - 1 from 0.23 on; history
    positions before, from 0 while the history has not wrapped)."""
    out = bytearray()
    i = 0
    lit = bytearray()
    start = 12415 if version >= 0.23 else 0

    def token(literals, length, source_index):
        t_lit = min(len(literals), 15)
        t_len = 0
        if length:
            t_len = min(length - 3, 15)
        out.append((t_len << 4) | t_lit)
        if t_lit == 15:
            out.append(len(literals) - 15)
        out.extend(literals)
        if length:
            if t_len == 15:
                out.append(length - 18)
            if version >= 0.23:
                offset = (i - source_index) - 1
            else:
                offset = (start + source_index) % 65536
            out.extend(u16(offset))

    while i < len(data):
        best, best_at = 0, 0
        lo = max(0, i - 4000)
        for j in range(lo, i):
            n = 0
            while i + n < len(data) and n < 273 and data[j + n] == data[i + n]:
                n += 1
            if n > best:
                best, best_at = n, j
        # A match nibble of 0 means none: matches are 4 bytes at least.
        if best >= 4 and (version >= 0.23 or i < 65536 - start):
            while len(lit) > 270:
                token(lit[:270], 0, 0)
                lit = lit[270:]
            token(bytes(lit), best, best_at)
            lit = bytearray()
            i += best
        else:
            lit.append(data[i])
            i += 1
    while lit:
        token(lit[:270], 0, 0)
        lit = lit[270:]
    return b"{" + u32(0) + u16(0x0123) + bytes(out) + b"\x00}"


def raw_block(tokens):
    return b"{" + u32(0) + u16(0x0123) + tokens + b"\x00}"


# --- The files --------------------------------------------------------------

def files():
    line = b"l" + pt(0, 0) + pt(10, 0)
    out = {}
    # Every single-byte drawing and attribute opcode, binary and readable.
    out["op_03_colour"] = (b"\x03" + bgra(16, 32, 48) + line, 1)
    out["op_07_gouraud"] = (b"\x07" + count(2) + pt16(0, 0) + bgra(255, 0, 0) + pt16(10, 0) + bgra(0, 255, 0)
                            + pt16(0, 10) + bgra(0, 0, 255) + pt16(5, 5) + bgra(9, 9, 9), 1)
    out["op_0c_line16"] = (b"\x0c" + pt16(1, 2) + pt16(3, 4), 1)
    out["op_10_poly16"] = (b"\x10" + count(3) + pt16(0, 0) + pt16(5, 0) + pt16(0, 5), 1)
    out["op_12_circle16"] = (b"\x12" + pt16(50, 50) + u32(20), 1)
    out["op_14_strip16"] = (b"F\x14" + count(4) + pt16(0, 0) + pt16(10, 0) + pt16(0, 10) + pt16(10, 0), 1)
    out["op_C_index"] = (b"C 3\nL 0,0 5,5", 1)
    out["op_E_ellipse"] = (b"E 100,100 50, 20 0, 32768 4096", 1)
    out["op_F_fill"] = (b"F\nP 3 0,0 10,0 10,10", 1)
    out["op_G_S_M_markers"] = (b"G 3\nS 10000000\nM 3 0,0 100,0 200,0", 3)
    out["op_L_line"] = (b"L 0,0 100,100", 1)
    out["op_O_origin"] = (b"O" + pt(1000, 1000) + line, 1)
    out["op_P_poly"] = (b"P 5 0,0 10,0 10,10 0,10 0,0", 1)
    out["op_R_arc"] = (b"R 0,0, 100 0, 16384\nR 0,0, 50 0, 0", 2)
    out["op_V_v_visible"] = (b"v" + line + b"V" + line, 2)
    out["op_b_bezier"] = (b"b" + count(2) + pt(0, 0) + pt(1, 5) + pt(5, 5) + pt(6, 0) + pt(7, -5) + pt(11, -5)
                          + pt(12, 0), 1)
    out["op_c_index"] = (b"c\x05" + line, 1)
    out["op_e_ellipse"] = (b"e" + pt(0, 0) + u32(40) + u32(10) + u16(0) + u16(0) + u16(8192), 1)
    out["op_f_fill_off"] = (b"Ff" + b"p" + count(3) + pt(0, 0) + pt(5, 0) + pt(0, 5), 1)
    out["op_g_gouraud"] = (b"Fg" + count(1) + pt(0, 0) + bgra(255, 0, 0) + pt(10, 0) + bgra(0, 255, 0) + pt(0, 10)
                           + bgra(0, 0, 255), 1)
    out["op_l_line"] = (line, 1)
    out["op_m_markers"] = (b"G 1 s" + u32(4000000) + b"m" + count(2) + pt(10, 10) + pt(20, 0), 2)
    out["op_p_poly"] = (b"p" + count(4) + pt(0, 0) + pt(5, 0) + pt(0, 5) + pt(-5, 0), 1)
    out["op_r_circle"] = (b"r" + pt(30, 30) + u32(7), 1)
    out["op_t_strip"] = (b"t" + count(5) + pt(0, 0) + pt(10, 0) + pt(-10, 10) + pt(10, 0) + pt(-10, 10), 1)
    out["op_w_strip"] = (b"w" + count(3) + pt(0, 0) + pt(10, 0) + pt(-10, 10), 1)
    out["op_87_symbol"] = (b"\x87" + u16(2) + b"S 2000000 M 1 5,5", 1)
    out["op_8c_pairs"] = (b"\x8c" + count(3) + pt16(0, 0) + pt16(5, 0) + pt16(0, 5) + pt16(5, 0) + pt16(0, 5)
                          + pt16(5, 0), 1)
    out["op_8d_markers16"] = (b"\x87" + u16(4) + b"\x8d" + count(2) + pt16(0, 0) + pt16(100, 100), 2)
    out["op_92_arc"] = (b"\x92" + pt(0, 0) + u32(30) + u16(1000) + u16(30000), 1)
    out["op_long_count"] = (b"p" + count(300) + b"".join(pt(1, i % 3) for i in range(300)), 1)
    # Extended opcodes, readable and binary.
    out["ext_attributes"] = (b"(Color 10,20,30,255)(LineWeight 5)(LinePattern - -)(LineCap round)"
                             b"(LineJoin bevel)(URL http://example.org/\\(a\\))(Clip 0,0 100,100)(Clip)"
                             b"(Layer 1 Walls)L 0,0 1,1(Layer 2 'Doors')v L 0,0 2,2", 2)
    out["ext_drawing_info"] = (b"(DrawingInfo (Creator gen (1.0))(Author 'a ) b')(Scale 0.01 0.01 inch)"
                               b"(Bounds 0,0 1000,1000)(AspectRatio 1.0)(Background 4))(View 0,0 1000,1000)"
                               b"L 0,0 1000,1000", 1)
    out["ext_colormap_text"] = (b"(ColorMap 3 255,0,0,255 0,255,0,255 0,0,255,255)C 2 L 0,0 9,9", 1)
    out["ext_colormap_binary"] = (b"{" + u32(4 * 2 + 4) + u16(1) + bytes([2]) + bgra(1, 2, 3) + bgra(4, 5, 6)
                                  + b"}c\x01" + line, 1)
    out["ext_unknown"] = (b"(Wibble (a (b) 'c)' \\) d) e)(Comment {" + u32(3) + b")))" + b")"
                          + b"{" + u32(6) + u16(0x4242) + b"xyz}" + line, 1)
    out["ext_text"] = (b"(Text 0,0 100,20 Hello \\(world\\))(Text 0,30 100,50 {" + u32(5) + b"a)b(c)", 2)
    out["ext_bezier_gouraud_texture"] = (b"(Bezier 1 0,0 1,1 2,1 3,0)(Gouraud 1 0,0 255,0,0,255 10,0 0,255,0,255"
                                         b" 0,10 0,0,255,255)(Texture 3 0,0 10,0 0,10)", 3)
    out["ext_glyph"] = (b"(Glyph 6 0,0 1000000(L 0,0 10,0 L 0,0 0,10))(Glyph 6 0,0 500000(R 0,0, 5 0, 0))"
                        b"G 6 S 1000000 M 2 0,0 50,50", 2)
    out["ext_glyph_binary"] = (b"{" + u32(2 + 2 + 8 + 4 + 17 + 1) + u16(3) + u16(7) + pt(0, 0) + u32(1000000)
                               + b"l" + pt(0, 0) + pt(5, 5) + b"}" + b"\x87" + u16(7) + b"s" + u32(1000000)
                               + b"m" + count(1) + pt(3, 3), 1)
    out["ext_image_mapped"] = (b"(ColorMap 2 0,0,0,255 255,255,255,255)(Image 2,2 0,0 20,20 (Mapped) 0 1 1 0)", 1)
    out["ext_image_rgb"] = (b"(Image 2,1 0,0 20,10 (RGB) 1,2,3 4,5,6)(Image 1,1 0,0 1,1 RGBA 1,2,3,4)", 2)
    out["ext_image_binary"] = (b"{" + u32(0) + u16(2) + u16(1) + u16(1) + pt(0, 0) + pt(8, 8) + b"RGB)"
                               + bytes([9, 8, 7]) + b"}", 1)
    out["ext_background"] = (b"(Background 3)L 0,0 1,1", 1)
    # Compressed blocks: a whole body, literal runs of 15 and 270, matches of
    # 18 and 273, an empty block and one after another.
    body = b"".join(b"L %d,0 %d,10\n" % (i, i) for i in range(200))
    out["lz_body"] = (("lz", body), 200)
    lits = b" " * 260 + b"L 0,0 7,7 "
    out["lz_literal_limits"] = ((None, raw_block(b"\x0f\x00" + b" " * 15) + raw_block(b"\x0f\xff" + lits[:270])), 1)
    out["lz_match_limits"] = ((None, raw_block(b"\x01 " + b"\xf0\x00\x00\x00" + b"\xf0\xff\x00\x00" + b"\x09L 0,0 1,1")),
                              1)
    out["lz_empty_blocks"] = ((None, raw_block(b"") + raw_block(b"\x09L 0,0 1,1") + raw_block(b"")), 1)
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    manifest = []
    versions = [b"00.22", b"00.23", b"00.24", b"00.25", b"00.55", b"01.00"]
    for name, (content, graphics) in sorted(files().items()):
        if isinstance(content, tuple):
            kind, data = content
            for v in versions:
                num = float(v)
                block = compress(data, num) if kind == "lz" else data
                fname = "%s_v%s" % (name, v.decode().replace(".", ""))
                with open(os.path.join(folder, fname + ".dwf"), "wb") as f:
                    f.write(file_of(v, block))
                manifest.append("%s %d" % (fname, graphics))
            continue
        for v in (b"00.25", b"01.00"):
            fname = "%s_v%s" % (name, v.decode().replace(".", ""))
            with open(os.path.join(folder, fname + ".dwf"), "wb") as f:
                f.write(file_of(v, content))
            manifest.append("%s %d" % (fname, graphics))
    with open(os.path.join(folder, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
