# Prints, for each DXF file named on stdin (one per line), the number of
# entities the filter's reader counts, from the independent ezdxf
# library's reading of the file's tags: every entity of the ENTITIES
# section and of each BLOCKS block (VERTEX and ATTRIB included; SEQEND,
# BLOCK and ENDBLK not), leaving out the blocks whose entities are skipped
# (no name, "$MODEL_SPACE", "*MODEL_SPACE", "*PAPER_SPACE", and an
# anonymous block's name already defined).  Lines are "<count> <reason> <path>": the reason is
# "nostyle" when a TEXT or MTEXT read names a style that the STYLE table
# lacks (the filter refuses such a file), else "-"; "- - <path>" for a
# file the library cannot read as DXF text.  Exits 77 when ezdxf is
# missing.
import sys

try:
    from ezdxf.lldxf.tagger import ascii_tags_loader
except ImportError:
    print("ezdxf is not installed")
    sys.exit(77)

SKIPPED = {"$MODEL_SPACE", "*MODEL_SPACE", "*PAPER_SPACE"}
ANONYMOUS = ("*L", "*C", "*A", "*H", "*G")


def count(path):
    with open(path, "rt", encoding="cp1252", errors="replace", newline=None) as f:
        tags = list(ascii_tags_loader(f, skip_comments=True))
    n = 0
    section = None
    expect_section_name = False
    in_block_head = False
    block_name = ""
    skipping = False
    defined = set()
    styles = set()
    table_entry = None
    text_entity = None
    text_style = ""
    missing_style = False
    i = 0
    while i < len(tags):
        code, value = tags[i].code, str(tags[i].value).strip()
        i += 1
        if code == 0 and text_entity:
            if (text_style or "STANDARD").upper() not in styles:
                missing_style = True
            text_entity = None
        if code == 0 and value == "SECTION":
            expect_section_name = True
            continue
        if expect_section_name:
            expect_section_name = False
            if code == 2:
                section = value
                continue
        if code == 0 and value == "ENDSEC":
            section = None
            continue
        if section == "TABLES":
            if code == 0:
                table_entry = value
            elif code == 2 and table_entry == "STYLE":
                styles.add(value.upper())
            continue
        if section not in ("BLOCKS", "ENTITIES"):
            continue
        if code != 0:
            if in_block_head and code == 2:
                block_name = value
            if text_entity and code == 7:
                text_style = value
            continue
        if in_block_head:
            in_block_head = False
            up = block_name.upper()
            skipping = (not block_name or up in SKIPPED or block_name in defined or value == "ENDBLK")
            # Only anonymous blocks are read once: a named block read again
            # replaces the first (the default options overwrite blocks).
            if value != "ENDBLK" and block_name.startswith(ANONYMOUS):
                defined.add(block_name)
        if section == "BLOCKS" and value == "BLOCK":
            in_block_head = True
            block_name = ""
            continue
        if value == "ENDBLK":
            skipping = False
            continue
        if value in ("SEQEND", "EOF"):
            continue
        if not skipping:
            n += 1
            if value in ("TEXT", "MTEXT"):
                text_entity = value
                text_style = ""
    return n, missing_style


for line in sys.stdin:
    path = line.rstrip("\n")
    if not path:
        continue
    try:
        n, missing = count(path)
        print(n, "nostyle" if missing else "-", path)
    except Exception:
        print("-", "-", path)
    sys.stdout.flush()
