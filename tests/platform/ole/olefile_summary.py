# Prints the summary information of a compound file as the independent
# olefile reader sees it: title, author, keywords and creation time (UTC,
# ISO form), one "name value" line each, then the other streams' names.
# Used by the summary-information tests as an oracle.
import sys

import olefile

sys.stdout.reconfigure(encoding="utf-8")
ole = olefile.OleFileIO(sys.argv[1])
meta = ole.get_metadata()


def text(value):
    return value.decode("cp1252") if isinstance(value, bytes) else str(value)


print("title " + text(meta.title))
print("author " + text(meta.author))
print("keywords " + text(meta.keywords))
print("created " + (meta.create_time.strftime("%Y-%m-%d %H:%M:%S") if meta.create_time else "None"))
for entry in sorted(ole.listdir()):
    print("stream " + "/".join(entry))
ole.close()
