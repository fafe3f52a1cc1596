// The two helper libraries of the cross-module string test.
#pragma once

#include "mfc/cstring.h"

#define STRING_MODULE_API extern "C" __attribute__((visibility("default")))

// Fills the string through GetBuffer/ReleaseBuffer and appends to it.
STRING_MODULE_API void FillerFill(CString* s, const char* text);
// Takes a string made elsewhere and keeps it; KeeperRelease frees it.
STRING_MODULE_API void KeeperTake(CString* s);
STRING_MODULE_API int KeeperRelease();
// Makes a new string in this library for the caller to free.
STRING_MODULE_API CString* KeeperMake(const char* text);
// An address inside the keeper library (to find its module).
STRING_MODULE_API const void* KeeperAnchor();
