// Files by name: the folder for temporary files, unique temporary file
// names and deleting a file.
#pragma once

#include "win/types.h"

// The temporary folder with a trailing '/': $TMPDIR when set, else /tmp.
// Returns the length without the terminator when it fits, else the size
// needed including it (the buffer untouched).
DWORD GetTempPath(DWORD size, LPSTR buffer);
// `<folder>/<up to 3 characters of the prefix><hex number>.tmp` into `out`
// (MAX_PATH bytes).  With number 0 a new, empty file of a name not yet taken
// is created and its number returned; any other number only makes the name
// (returned as given).  0 when the folder does not exist or no file can be
// made (last error set).
UINT GetTempFileName(LPCSTR folder, LPCSTR prefix, UINT number, LPSTR out);
// FALSE with ERROR_FILE_NOT_FOUND when there is no such file.
BOOL DeleteFile(LPCSTR path);
