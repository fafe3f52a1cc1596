// Message texts of the library's readers and writers: a string of the
// filter's own string table, or a format given directly, with arguments
// formatted by the system's formatter into at most 1023 characters.
#pragma once

#include "mfc/cstring.h"
#include "win/types.h"

// Loads string `string_id` of the module that carries the library (empty
// when absent) and formats the arguments into it.
void FormatResourceMessage(CString& result, UINT string_id, ...);
// The same with the format text given.
void FormatMessageText(CString& result, LPCSTR format, ...);
