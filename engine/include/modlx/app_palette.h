// The application's palette accessors now live with the other record
// accessors in records.h; this header stays for code that includes it.
#pragma once

#include "modlx/records.h"
