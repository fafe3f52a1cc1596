// Readers for the number fields of the style sections of the host's INI
// file, shared by the line-style and brush-style loaders.  The values are
// outside input: every reader stops at the end of the text and never
// overflows.
#pragma once

#include <cstdint>

namespace qv::engine {

// Reads a decimal integer as the run-time's atoi does (leading blanks, an
// optional sign, digits; 0 without digits), saturated to the int32 range.
int32_t IniReadInteger(const char* text);

// Reads a real number with "." as the decimal point, as the engine's
// number reader does: a field without a number reads as 0 and leaves *end
// at the text.  False for a number that is not finite ("inf", "nan", or
// out of range), which no style can use.
bool IniReadReal(const char* text, double* value, const char** end);

}  // namespace qv::engine
