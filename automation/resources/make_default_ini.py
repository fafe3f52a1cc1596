#!/usr/bin/env python3
"""Writes the default INI text of the automation library (RCDATA INI_FILE).

usage: make_default_ini.py <default_ini.txt> <variable_defaults.txt> <out.bin>

The sections are those of default_ini.txt, in its order; its lines
@SYSTEM_DEFAULTS@ and @DRAWING_DEFAULTS@ are replaced by the engine's
built-in variable defaults (engine/core/resources/variable_defaults.txt,
variables without a default left out), one NAME=value line each, as the
engine writes them back.  The output is a 32-bit little-endian byte count
followed by that many bytes of text.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), 'scripts'))
from gen_variable_defaults import parse  # noqa: E402  (the engine's table reader)


def number(text):
    value = float(text)
    shown = repr(value)
    return shown[:-2] if shown.endswith('.0') else shown


def variables(path):
    """NAME=value lines per section, from the engine's own parser."""
    sections = {}
    for section, rows in parse(path).items():
        lines = sections[section] = []
        for _vid, name, kind, value in rows:
            if kind == 'none':
                continue
            value = value or ''
            if kind == 'f64':
                value = number(value)
            elif kind == 'vec':
                value = ','.join(number(v) for v in value.split(','))
            elif kind == 'bool':
                value = '1' if int(value) else '0'
            elif kind == 'empty':
                value = ''
            lines.append('%s=%s' % (name, value))
    return sections


def main():
    template, defaults, out = sys.argv[1:4]
    found = variables(defaults)
    lines = []
    for line in open(template, encoding='cp1252').read().split('\n'):
        if line == '@SYSTEM_DEFAULTS@':
            lines.extend(found['SystemDefaults'])
        elif line == '@DRAWING_DEFAULTS@':
            lines.extend(found['DrawingDefaults'])
        else:
            lines.append(line)
    text = '\n'.join(lines).encode('cp1252')
    with open(out, 'wb') as f:
        f.write(struct.pack('<I', len(text)) + text)


if __name__ == '__main__':
    main()
