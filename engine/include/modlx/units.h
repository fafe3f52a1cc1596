// Units and number text: formatting numbers, distances and angles as the
// user sees them, and reading such texts back.
#pragma once

#include "modlx/api.h"

// --- Number text -----------------------------------------------------------

// Formats a value with `decimals` (0..10) places; decimal 0 means the
// system's decimal character.  Magnitudes above 1e12, and decimal points
// before the 5th place or after the 10th digit, are written with an
// exponent ("1.2E-05"); force_exponent always asks for one.  strip_zeros
// removes trailing zeros.  With a sign pointer the sign goes there (non-zero
// for a negative value) and the text carries none.  The buffer needs room
// for 32 bytes; returns it.
MODLX_API char* MODLX_CALL DoubleToString(char decimal, double value, int32_t decimals, char* buffer,
                                          int32_t* sign, int32_t force_exponent, int32_t strip_zeros);
// With the flag set, puts '-' in front of a text that holds a digit other
// than '0' (the buffer needs room for it); returns the text.
MODLX_API char* MODLX_CALL NegSign(char* text, int32_t flag);
// A distance in linear system 1 scientific, 2 decimal, 3 engineering (feet
// and decimal inches), 4 architectural (feet, inches and fractions) or 5
// fractional; values of systems 3 and 4 are inches.  Returns the length;
// 0 and an empty buffer for another system.
MODLX_API int32_t MODLX_CALL LinearUnitToText(double value, int32_t system, char* buffer, int32_t size,
                                              int32_t precision);
// An angle in user units in angular system 0 degrees, 1 degrees-minutes-
// seconds, 2 grads, 3 radians or 4 surveyor's bearing; returns the length.
MODLX_API int32_t MODLX_CALL AngularUnitToText(double value, int32_t system, int32_t clockwise,
                                               char* buffer, int32_t size, int32_t precision);
