// Colour helpers the file filters share for their option records and
// dialogs: COLORREF values (0x00BBGGRR) split into and packed from their
// three components, clamping typed components, and the "x,r,g,b" entries
// of the INI file's colour palette.
#pragma once

#include <cstdint>

namespace qv::filters {

struct RgbParts {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

// The three components of a COLORREF (its top byte is ignored).
RgbParts SplitRGB(uint32_t colour);
// A COLORREF from three components, each cut to its low 8 bits.
uint32_t PackRGB(int32_t red, int32_t green, int32_t blue);
// Clamps each component to 0..255, beeping once for each one changed;
// answers the number changed.
int32_t ClampRGB(int32_t* red, int32_t* green, int32_t* blue);
// Reads "x,r,g,b" (a leading field that is not used, then the three
// components as decimal numbers, each clamped to 0..255) into a COLORREF;
// 0 when a part is missing or is not a number, or the text is null.
uint32_t ParseColorEntry(const char* text);

}  // namespace qv::filters
