// The colours a device shows: GetNearestColor and the nearest entry of a
// logical palette.  On a palette device (RASTERCAPS with RC_PALETTE) a
// palette-relative colour (PALETTERGB, 0x02 in the top byte) is drawn in
// the nearest entry of the DC's selected palette; elsewhere it is its RGB
// value.  Plain RGB colours are drawn as given on every device (the pixel
// buffers hold 24-bit colour), palette indexes (PALETTEINDEX) in the entry
// they name.  Nearest means the smallest squared distance in red, green and
// blue; of equally near entries the lowest index wins.
#pragma once

#include "gdi/gdi.h"

// The solid colour the DC draws for the value; CLR_INVALID for an unknown
// DC or a value whose top byte is neither 0, 1 nor 2.
COLORREF GetNearestColor(HDC dc, COLORREF color);
// The index of the palette's entry nearest the colour's red, green and blue
// bytes; CLR_INVALID for a null or unknown palette.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
