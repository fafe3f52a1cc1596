// The user-interface drawing calls: rectangles filled and framed with
// brushes, focus rectangles, three-dimensional edges, the frame controls
// (check boxes, radio buttons, push buttons, scroll arrows), formatted
// text (DrawText, ExtTextOut), icons, and the system-colour brushes.  They
// work in logical units through the DC's ordinary output calls, so they are
// clipped, recorded and logged like any other output.  Flags and the
// controls' painter are in "win/uipaint.h"; platform/gdi hands these calls
// to platform/win's controls as their painter when it loads.
#pragma once

#include "gdi/gdi.h"
#include "win/uipaint.h"

// A brush of a system colour (COLOR_*), valid for the process: never
// deleted (DeleteObject on it does nothing), following SetSysColors.  Null
// for an unknown index.
HBRUSH GetSysColorBrush(int index);
// The brush may also be a system colour index + 1, as in a class's
// background.  The right and bottom edges are left out.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-unit border inside the rectangle; nothing for an empty one.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted one-pixel border inside the rectangle, drawn by exclusive-or
// (every other pixel, aligned to the device origin): drawing it twice
// restores the pixels.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// The BDR_ layers from outside inwards on the BF_ sides, in the 3-D system
// colours; BF_MIDDLE fills the inside with the face colour, BF_ADJUST
// leaves the rectangle shrunk to the inside.  BF_DIAGONAL edges are not
// drawn (FALSE).
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// DFC_BUTTON (check box, radio button, push button) and DFC_SCROLL (the
// four arrows and the combo box's button) in their DFCS_ states; other
// types answer FALSE.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);
// Text in the rectangle, in the DC's font, colours and background mode:
// lines end at "\r\n", "\r" or "\n" (one line with DT_SINGLELINE); with
// DT_WORDBREAK lines are broken between words to fit the width (a word
// wider than the rectangle stays whole, clipped); DT_LEFT,
// DT_CENTER, DT_RIGHT, and for single lines DT_TOP, DT_VCENTER, DT_BOTTOM;
// '&' underlines the next character ("&&" shows one '&') unless
// DT_NOPREFIX; DT_EXPANDTABS expands tabs to 8 average characters;
// DT_END_ELLIPSIS ends a line that does not fit with "..."; clipped to
// the rectangle unless DT_NOCLIP.  DT_CALCRECT draws nothing and sets the
// rectangle's right and bottom to the text's extent.  A count of -1 means
// a terminated text.  Answers the height of the text (with DT_VCENTER or
// DT_BOTTOM the offset from the rectangle's top to the text's bottom), 0
// on failure.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
// TextOut with an opaque rectangle (ETO_OPAQUE, in the background colour),
// clipping to it (ETO_CLIPPED) and per-character advances (dx, logical
// units; null for the font's own).
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx);
// The icon's AND mask then its XOR mask (or colour image) at (x, y).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
