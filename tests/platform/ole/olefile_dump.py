# Lists a compound file with the independent olefile reader: one line per
# element, "storage <path>" or "stream <path> <size> <hex bytes>", and the
# root's class id.  Used by the structured-storage tests as an oracle.
import sys

import olefile

path = sys.argv[1]
if not olefile.isOleFile(path):
    print("not-ole")
    sys.exit(1)
ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
print("root-clsid " + ole.root.clsid)
for entry in sorted(ole.listdir(streams=True, storages=True)):
    name = "/".join(entry)
    if ole.get_type(entry) == olefile.STGTY_STORAGE:
        print("storage " + name)
    else:
        data = ole.openstream(entry).read()
        print("stream %s %d %s" % (name, len(data), data.hex()))
ole.close()
