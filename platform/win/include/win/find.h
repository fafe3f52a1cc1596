// Folder search: FindFirstFileA / FindNextFileA / FindClose for patterns of
// the form "folder/*.ext" (or "*" for every file).  Both '/' and '\\'
// separate folders.  Names match the pattern ignoring ASCII case, as on
// Windows.  The files come in name order (ASCII case folded, then bytes),
// the order a Windows folder listing gives, so that a scan does not depend
// on the order of the file system's directory entries.  Folders are not
// reported.
#pragma once

#include "win/types.h"

#define FILE_ATTRIBUTE_NORMAL 0x80u
#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#endif
#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18u
#endif

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  CHAR cFileName[MAX_PATH];  // the name without its folder
};

// The first match, or INVALID_HANDLE_VALUE (last error
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the
// folder cannot be read).  Names of MAX_PATH bytes or more are skipped.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// The next match; FALSE (ERROR_NO_MORE_FILES) at the end.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
