// The exported functions of the property sheet library ATTRSHEET40: its
// start-up, the item-text helpers of its pickers and the colour order the
// colour picker sorts by.  The picker classes are in "propsheet/pickers.h".
#pragma once

#include <cstdint>

#include "win/types.h"

#define ATTRSHEET_API extern "C" __attribute__((visibility("default")))
// Classes and C++ functions of the library keep default visibility; its
// version script decides what it exports.
#define ATTRSHEET_CLASS __attribute__((visibility("default")))

// Puts the library's resources (dialogs, strings, bitmaps) on the resource
// chain of the calling application; the link is made once per process and
// lasts until the process ends or the library is unloaded.  Returns 1.
ATTRSHEET_API int32_t PropPageInit();

// The height of the text "M" in the window's display context (its default
// font, not the control's); 16 when no display context can be had.
ATTRSHEET_API int32_t GetOwnerDrawFixedTextHeight(HWND window);

// The key of a picker item text ("%08lX\t" and the name): the hex digits
// before the first tab, the name moved to the front of the buffer.  Without
// a tab: 0, the text left as it is.
ATTRSHEET_API uint32_t ParseControlItem(char* text);

// The colour order of the colour picker: by hue, then value, then
// saturation (values with a top byte count as black; equal colours by their
// raw 32-bit values).  -1, 0 or 1.
ATTRSHEET_API int32_t CompareHSVforRGBs(uint32_t a, uint32_t b);
// Conversions between red, green, blue and hue, saturation, value, every
// component between 0 and 1.
ATTRSHEET_API void RGB_to_HSV(double r, double g, double b, double* h, double* s, double* v);
ATTRSHEET_API void HSV_to_RGB(double h, double s, double v, double* r, double* g, double* b);
