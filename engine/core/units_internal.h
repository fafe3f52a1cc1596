// Internal side of units and number parsing: the current linear-unit table
// and the reading of number texts shared by the parsers.
#pragma once

#include <string>

#include "modlx/api.h"

namespace qv::engine::units {

// The linear-unit table that unit names are looked up in: the newest
// application's (set by AppNewEx, cleared by AppDispose), or one a test sets.
TableRecord* CurrentLinearUnits();
void SetCurrentLinearUnits(TableRecord* table);

// Looks a unit name up in the current linear-unit table; true with its size
// in millimetres (the entry's text read up to its first ',').
bool LookupLinearUnit(const char* name, double* size);

// The punctuation characters with which the current table's unit names
// begin; built on first use and kept for the process.
const std::string& UnitNameStartSet();

// Reads a number of the C grammar (blanks, sign, digits, '.', exponent; no
// hexadecimal, infinity or NaN texts) with '.' as the decimal point, from at
// most `limit` characters.  Returns the value and sets *used to the
// characters consumed (0 when no number), *range when the value overflowed
// or underflowed.
double ReadNumber(const char* text, size_t limit, size_t* used, bool* range);

// Sounds the warning beep of an out-of-range number.
void WarningBeep();

}  // namespace qv::engine::units
