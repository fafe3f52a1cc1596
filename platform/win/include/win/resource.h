// Resource access with Win32 semantics over the module's compiled tables.
#pragma once

#include "win/types.h"

// Copies string `id` of the module: at most size-1 bytes and a terminator;
// returns the number of bytes copied, 0 when the id has no text or size is 0.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);
// Finds a resource by name (case-insensitive) and type (RT_RCDATA or a name).
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
