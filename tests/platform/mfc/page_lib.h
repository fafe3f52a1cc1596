// The two page libraries of the property sheet test.
#pragma once

#include "mfc/propsheet.h"

#define PAGE_LIB_API extern "C" __attribute__((visibility("default")))

// A page of a plain library whose template and caption are the library's
// own (not on the resource chain): an edit 10 exchanging *value in 0..10.
PAGE_LIB_API CPropertyPage* PageLibMake(int* value);
PAGE_LIB_API void PageLibFree(CPropertyPage* page);
// Links the extension module (its page template 610 and caption 611) on
// the resource chain, and unlinks it.
PAGE_LIB_API void PageExtLink();
PAGE_LIB_API void PageExtUnlink();
