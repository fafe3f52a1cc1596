// Resource access with Win32 semantics over the module's compiled tables.
#pragma once

#include "win/types.h"

// The standard resource types; FindResource takes them or the type's name
// ("DIALOG", "MENU", "ACCELERATORS", ...).
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#ifndef RT_DIALOG
#define RT_DIALOG MAKEINTRESOURCE(5)
#endif
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

// Copies string `id` of the module: at most size-1 bytes and a terminator;
// returns the number of bytes copied, 0 when the id has no text or size is 0.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);
// Finds a resource by name (case-insensitive) and type (RT_RCDATA or a name).
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
