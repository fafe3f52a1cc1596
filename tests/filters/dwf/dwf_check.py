#!/usr/bin/env python3
"""Independent checker of DWF files written by the filter: expands every
compressed block and parses every opcode (the readable, the binary and the
extended ones), failing on any byte it cannot account for.  Written from
the format's opcode tables, apart from the writer's code.

Usage: dwf_check.py FILE...   (exit 0 when every file parses; prints a
summary of opcode counts per file)."""
import re
import struct
import sys

MONIKER = b"{\0\0\0\0\x23\x01"
PRESET = 12415


def decode_block(data, at, version):
    """Tokens from data[at:] up to the end token and its '}': (bytes, end)."""
    ring = bytearray(65536)
    pos = PRESET if version >= 0.23 else 0
    wrapped = False
    out = bytearray()

    def put(b):
        nonlocal pos, wrapped
        out.append(b)
        ring[pos] = b
        pos = (pos + 1) & 0xFFFF
        if pos == 0:
            wrapped = True

    while True:
        t = data[at]
        at += 1
        if t == 0:
            if data[at] != ord("}"):
                raise ValueError("compressed block without its '}'")
            return bytes(out), at + 1
        n = t & 15
        if n == 15:
            n += data[at]
            at += 1
        if at + n > len(data):
            raise ValueError("literals past the end")
        for b in data[at:at + n]:
            put(b)
        at += n
        if t >> 4:
            m = (t >> 4) + 3
            if m == 18:
                m += data[at]
                at += 1
            off = data[at] | data[at + 1] << 8
            at += 2
            if version >= 0.23:
                src = (pos - off - 1) & 0xFFFF
            else:
                src = (off + pos) & 0xFFFF if wrapped else off
            for i in range(m):
                put(ring[(src + i) & 0xFFFF])


class Parser:
    READABLE_OPERANDS = set(b"0123456789-, \t\r\n")

    def __init__(self, data):
        m = re.match(rb"\(DWF V(\d\d)\.(\d\d)\)\r\n", data)
        if not m:
            raise ValueError("no DWF header line")
        self.version = int(m.group(1)) + int(m.group(2)) / 100.0
        self.data = bytearray(data)
        self.at = m.end()
        self.counts = {}
        self.ended = False

    def need(self, n):
        if self.at + n > len(self.data):
            raise ValueError("opcode past the end at %d" % self.at)

    def count(self, name):
        self.counts[name] = self.counts.get(name, 0) + 1

    def points_count(self):
        self.need(1)
        n = self.data[self.at]
        self.at += 1
        if n == 0:
            self.need(2)
            n = struct.unpack_from("<H", self.data, self.at)[0]
            self.at += 2
            if n < 256:
                raise ValueError("long count below 256")
        return n

    def extended_ascii(self):
        depth = 0
        start = self.at
        while True:
            self.need(1)
            c = self.data[self.at]
            self.at += 1
            if c == ord("\\"):
                self.need(1)
                self.at += 1
                continue
            if c == ord("("):
                depth += 1
            elif c == ord(")"):
                depth -= 1
                if depth == 0:
                    break
        body = bytes(self.data[start + 1:self.at - 1])
        name = body.split()[0].decode("latin-1") if body.split() else ""
        if not re.match(r"^[A-Za-z_]+$", name):
            raise ValueError("bad extended opcode %r" % body[:20])
        self.count("(" + name)
        if name == "EndOfDWF":
            self.ended = True

    def extended_binary(self, end_limit):
        self.need(7)
        size, op = struct.unpack_from("<IH", self.data, self.at + 1)
        if size == 0 and op == 0x0123:
            decoded, end = decode_block(self.data, self.at + 7, self.version)
            self.data[self.at:end] = decoded
            self.count("compressed")
            return
        end = self.at + 5 + size  # the size counts from after itself to its '}'
        if end > end_limit or self.data[end - 1] != ord("}"):
            raise ValueError("binary opcode 0x%04X without its '}'" % op)
        self.at += 7
        if op == 1:
            n = self.data[self.at] or 256
            if size != 4 * n + 4:
                raise ValueError("colour map size")
            self.at = end
            self.count("{ColorMap")
        elif op == 3:
            self.at += 2 + 8 + 4  # symbol number, point, limit
            self.parse(end - 1)
            if self.at != end - 1:
                raise ValueError("symbol contents overrun")
            self.at = end
            self.count("{Glyph")
        else:
            raise ValueError("unknown binary extended opcode %d" % op)

    BINARY = {
        ord("c"): lambda p: 1, 0x03: lambda p: 4, 0x0C: lambda p: 8, ord("l"): lambda p: 16,
        0x10: lambda p: 4 * p.points_count(), ord("p"): lambda p: 8 * p.points_count(),
        0x14: lambda p: 4 * p.points_count(), ord("t"): lambda p: 8 * p.points_count(),
        ord("r"): lambda p: 12, 0x92: lambda p: 16, ord("e"): lambda p: 22, 0x87: lambda p: 2,
        ord("s"): lambda p: 4, ord("m"): lambda p: 9, ord("V"): lambda p: 0, ord("v"): lambda p: 0,
        ord("F"): lambda p: 0, ord("f"): lambda p: 0,
    }

    def parse(self, end=None):
        while True:
            stop = len(self.data) if end is None else end
            if self.at >= stop:
                return
            c = self.data[self.at]
            if c in b" \t\r\n":
                self.at += 1
            elif c == ord("("):
                self.extended_ascii()
            elif c == ord("{"):
                self.extended_binary(stop)
            elif c in self.BINARY and not (c in b"VF" and self.readable_operands_follow()):
                self.at += 1
                n = self.BINARY[c](self)
                self.need(n)
                self.at += n
                self.count("0x%02X" % c)
            elif c in b"CLPREGSMVFfv":
                self.at += 1
                while self.at < stop and self.data[self.at] in self.READABLE_OPERANDS:
                    self.at += 1
                self.count(chr(c))
            else:
                raise ValueError("unaccounted byte 0x%02X at %d" % (c, self.at))
            if self.ended:
                rest = bytes(self.data[self.at:])
                if rest.strip(b"\r\n"):
                    raise ValueError("bytes after (EndOfDWF)")
                return

    def readable_operands_follow(self):
        return False


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    p = Parser(data)
    p.parse()
    if not p.ended:
        raise ValueError("no (EndOfDWF)")
    return p.counts


def main(argv):
    ok = True
    for path in argv[1:]:
        try:
            counts = check(path)
            print("%s: %s" % (path, " ".join("%s=%d" % kv for kv in sorted(counts.items()))))
        except (ValueError, IndexError, struct.error) as e:
            print("%s: %s" % (path, e))
            ok = False
    return 0 if ok and len(argv) > 1 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
