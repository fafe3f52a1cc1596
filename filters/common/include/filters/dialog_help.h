// Help routing and colour swatches for the file filters' option dialogs:
// the next window up for a help request, the request walked up from a
// dialog, and an owner-drawn control filled with a colour.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "win/window.h"

namespace qv::filters {

// The window a help request goes to after this one: for a window the class
// library holds an object for, its recorded owner, else its parent; for any
// other window its parent when it is a child window, else its owner.
HWND NextHelpTarget(HWND window);
// Sends the command-help message (0x0365, wParam 0, the context as lParam)
// to each window from the one after the dialog upwards until one answers
// non-zero; true when one did.
bool SendHelpRequest(HWND dialog, uint32_t context);
// Fills the control's client area inset by one pixel with the colour, and
// draws a focus rectangle when the control has the focus.
void PaintColorSwatch(HWND control, HDC dc, COLORREF colour);

}  // namespace qv::filters
