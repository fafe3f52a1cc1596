// Entry points of the two extension-module test plug-ins.
#pragma once

#include "mfc/cstring.h"

#define PLUGIN_API extern "C" __attribute__((visibility("default")))

// The first plug-in's start-up: when the process has an application object
// it links the plug-in's resources (once per process).  Returns 1 when the
// plug-in's resources are linked, 0 when there is no application.
using ExtStartFn = int (*)();
// Appends the plug-in's mark to a string made by someone else.
using ExtAppendFn = void (*)(CString*);
// The second plug-in: shows string 500 (the first plug-in's) and appends
// its mark; returns the answer.
using ExtShowFn = int (*)(CString*);

#define EXT_STRING_ID 500u
