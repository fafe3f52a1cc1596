// Version information of a module file: its VERSION resource (compiled
// from a VERSIONINFO statement) read and walked as on Win32.
#pragma once

#include "win/types.h"

// The version block of the fixed part of a module file.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// Bytes a caller needs for GetFileVersionInfo: the block and room for the
// ANSI copies of its texts.  0 (and the last error) when the file is no
// module or has no version block; `handle`, when given, is set to 0.
DWORD GetFileVersionInfoSize(LPCSTR file, DWORD* handle);
// Copies the version block of the file into `data` (at most `size` bytes;
// a shorter buffer gets a block cut to what it can walk safely).
BOOL GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, void* data);
// Finds a value in a block filled by GetFileVersionInfo: "\" gives the
// VS_FIXEDFILEINFO, "\VarFileInfo\Translation" its language and code-page
// pairs (length in bytes), "\StringFileInfo\<lang><cp>\<name>" a text
// (ANSI, length in characters with its end mark).  Keys ignore case.
// FALSE when there is no such value.
BOOL VerQueryValue(const void* block, LPCSTR sub_block, void** value, UINT* length);
