// The engine's own reader of the host's INI file, and loading and saving a
// table of texts from and to one section of it.
#pragma once

#include "modlx/api.h"

// The whole file in a new engine block, followed by a zero byte; the caller
// frees it with MODLXDisposeEx.  A name without a folder is searched beside
// the program first, then in the current folder, the settings folder and the
// folders of PATH.  Null when the file cannot be found or read.
MODLX_API char* MODLX_CALL GetIniBuffer(const char* file);

// Moves the cursor forward to the line after the header "[section]" (the
// name compared ignoring case).  Non-zero when found; 0 at the end of the
// text or for a null or empty name.
MODLX_API int32_t MODLX_CALL IniSeekForwardToSection(char** cursor, const char* section);

// Reads the next "key=value" line of the current section, each part cut to
// its size - 1 characters and terminated.  1 with a key; 0 at the end of the
// section (the next header, a blank or indented line, or the end of the text).
MODLX_API int32_t MODLX_CALL IniGetNextKey(char** cursor, char* key, int32_t key_size, char* value,
                                          int32_t value_size);

