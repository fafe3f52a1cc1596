// Numeric comparison and conversion helpers.
//
// The comparisons are the engine's one equality rule for reals: two values
// are equal when their sign, exponent and top 16 fraction bits agree after
// rounding (a relative resolution of about 1.5e-5).  All reals are passed by
// pointer; none of these helpers allocates or sets the result code.
#pragma once

#include "modlx/api.h"

// Hexadecimal text, upper-case digits, most significant first, zero-ended.
// Each writer returns the buffer.
MODLX_API char* MODLX_CALL ByteToHex(uint32_t value, char* text);   // 3 bytes
MODLX_API char* MODLX_CALL WordToHex(uint32_t value, char* text);   // 5 bytes
MODLX_API char* MODLX_CALL DwordToHex(uint32_t value, char* text);  // 9 bytes
// Read at most 4 (8) hex digits of either case; stop quietly at the first
// other character; 0 when there is none (or no text).
MODLX_API uint16_t MODLX_CALL HexToWord(const char* text);
MODLX_API uint32_t MODLX_CALL HexToDword(const char* text);

// 0 after writing the value rounded to 32 significant bits and truncated;
// 1 (positive) or -1 (negative) when the magnitude is 2^31 or more, an
// infinity or a NaN, writing nothing.
MODLX_API int32_t MODLX_CALL DoubleToInt(const double* value, int32_t* out);

// The 6-byte real of older drawing files: byte 0 the exponent biased by 129
// (0 = zero), bytes 1..5 a 39-bit fraction with the sign in the top bit.
// RealToDouble answers one shared buffer that every call overwrites.
MODLX_API double* MODLX_CALL RealToDouble(const uint8_t* real6);
MODLX_API void MODLX_CALL Numeric6to8(const uint8_t* real6, double* out);
// 1 after writing; 0 when the value is too large for the format (or an
// infinity or NaN), writing nothing.  Values too small become zero.
MODLX_API int32_t MODLX_CALL Numeric8to6(const double* value, uint8_t* real6);

// 0 equal, -1 a smaller, 1 a larger.
MODLX_API int32_t MODLX_CALL DoubleVsDouble(const double* a, const double* b);
MODLX_API int32_t MODLX_CALL FloatVsFloat(const float* a, const float* b);
MODLX_API int32_t MODLX_CALL DoubleVsFloat(const double* a, const float* b);
// Compares magnitudes only.
MODLX_API int32_t MODLX_CALL AbsDoubleVsDouble(const double* a, const double* b);
// 0 for +0 and positive denormals, -1 for a set sign bit (-0 included), else 1.
MODLX_API int32_t MODLX_CALL dsign(const double* value);

// The angle brought into 0 .. 2*pi (2*pi itself stays); the argument is not
// changed.
MODLX_API double MODLX_CALL NumericPositiveAngle(const double* angle);

// Six-point Gauss-Legendre estimate of the integral of f from lower to upper;
// f is called exactly six times with the abscissa by pointer.
typedef double (*NumericIntegrand)(void* data, const double* x);
MODLX_API double MODLX_CALL Integral6(NumericIntegrand f, void* data, const double* lower,
                                      const double* upper);
