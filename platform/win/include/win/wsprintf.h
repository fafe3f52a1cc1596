// Formatted text by the rules of the system's own formatter (wsprintf), not
// the C library's: sizes `h` 16 bits, `l` 32 bits (whatever `long` is here),
// `ll` and `I64` 64 bits, nothing 32 bits; the flags '-', '#' and '0', a
// width and a precision (digits only, no '*'); the types c, C, d, i, u, x,
// X, p, s and S ("%hs"/"%hc" ANSI, "%ls"/"%lc"/"%S"/"%C" 16-bit wide text,
// whose characters above 255 come out as '?').  No floating point.  A null
// string prints "(null)"; "%p" prints the pointer's 16 upper-case hex
// digits; an unknown type letter is copied as it stands ("%%" gives "%").
// The output stops at 1023 characters and is always terminated; the result
// is the number of characters stored, without the terminator.
#pragma once

#include <cstdarg>

#include "win/types.h"

int wsprintfA(LPSTR out, LPCSTR format, ...);
int wvsprintfA(LPSTR out, LPCSTR format, va_list args);
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA

// The output limit of both, terminator included.
constexpr int kWsprintfLimit = 1024;
