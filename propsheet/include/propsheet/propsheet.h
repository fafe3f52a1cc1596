// The exported interface of the property sheet library ATTRSHEET40.
#pragma once

#include <cstdint>

#define ATTRSHEET_API extern "C" __attribute__((visibility("default")))

// Puts the library's resources (dialogs, strings, bitmaps) on the resource
// chain of the calling application; the link is made once per process and
// lasts until the process ends or the library is unloaded.  Returns 1.
ATTRSHEET_API int32_t PropPageInit();
