// Modules: LoadLibrary and friends over dlopen/dladdr.  A Windows library
// name such as "NORVAX40.DLL" maps to the built file "libNORVAX40.so"; both
// '\\' and '/' separate folders.  Handles are reference-counted as on Win32.
#pragma once

#include <string>

#include "win/types.h"

// Bare names are looked up in the program's folder, then in the lib/ folder
// beside it, then by the system's own search (never the current directory).
HMODULE LoadLibrary(LPCSTR name);
// Loads exactly the given path (after name mapping); no search.
HMODULE LoadLibraryPath(LPCSTR path);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Copies the module's full path (the program's when module is null); Win32
// truncation: at most size-1 characters, returns size when truncated.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
// The handle of an already loaded module by name, null when not loaded; a
// null name gives the program's module.
HMODULE GetModuleHandle(LPCSTR name);

namespace qv::win {

// The module (library or program) that contains the given address.
HMODULE ModuleFromAddress(const void* address);
// Load base of a module handle, as the resource registry keys it.
uintptr_t ModuleBase(HMODULE module);
// "NORVAX40.DLL" -> "libNORVAX40.so", "dir\\X.dll" -> "dir/libX.so"; names
// that already end in ".so" are kept.
std::string MapLibraryName(const std::string& name);
// Folder of the module's file with a trailing '/'.
std::string ModuleFolder(HMODULE module);

}  // namespace qv::win
