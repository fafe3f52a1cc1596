// Internal side of units and number parsing: the current linear-unit table
// and the reading of number texts shared by the parsers.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The unit word at the text, by the one rule for unit names: at most 31
// characters that are not white space, not above 127 and not punctuation,
// except that the first may be a punctuation character of the start set.
// Its length, 0 when the text does not begin with one.
constexpr size_t kUnitWordChars = 31;
size_t UnitWordLength(const char* text);

// Reads a unit name of the current linear-unit table at the text (not
// white space, not above 127, not punctuation except a first character of
// the start set; at most 31 characters).  The characters it takes, or -1;
// the unit's size in *size.
int ReadUnitName(const char* text, double* size);

// Variable ids of the unit settings.
constexpr uint16_t kAngDir = 20522;     // $ANGDIR
constexpr uint16_t kAngBase = 20523;    // $ANGBASE
constexpr uint16_t kAUnits = 20524;     // $AUNITS
constexpr uint16_t kAUPrec = 20525;     // $AUPREC
constexpr uint16_t kLUnits = 20528;     // $LUNITS
constexpr uint16_t kLUPrec = 20529;     // $LUPREC
constexpr uint16_t kLUnitSys = 20530;   // $LUNITSYS
constexpr uint16_t kLUName = 20531;     // $LUNAME
constexpr uint16_t kGdSpace = 20536;    // $GDSPACE
constexpr uint16_t kLUFactors = 20595;  // $LUFACTORS
constexpr uint16_t kLUOrigin = 20596;   // $LUORIGIN
constexpr uint16_t kAUName = 20597;     // $AUNAME

// Sounds the warning beep of an out-of-range number.
void WarningBeep();

}  // namespace qv::engine::units
