// The strings of a file's version block, as the application object reads
// its name and version from the module's own.
#pragma once

#include <cstddef>

#include "ole/ole.h"

namespace norvax {

// Copies the value `name` of the file's version block into `buffer`: the
// translation is the first one of the block's list when language is 0,
// else the first with that language and code page (any code page when it
// is 0), else the first with that language, else the first one.  At most
// size - 2 bytes of the value are copied and the buffer ends with a zero
// byte.  E_FAIL when the block, its translation list or the value is
// missing (or the buffer has fewer than 2 bytes).
HRESULT ReadVersionString(const char* file, WORD language, WORD code_page, const char* name, char* buffer,
                          size_t size);

}  // namespace norvax
