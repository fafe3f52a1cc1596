// Drawing graphics into viewports: whole-drawing redraws, single-graphic
// draws in the draw modes, and the pen set-up for one graphic.
//
// Draw modes: 0 automatic (highlight when selected, the selection colour
// when selected by association, else normal), 1 normal, 2 highlight, 3
// invalidate only, 4 and 5 exclusive-or in the two drag colours, 6 the
// fixed selection colour, 7 exclusive-or in the graphic's own colour; 0x100
// added draws black on white.
//
// No export reports through the result code.  Not thread-safe.
#pragma once

#include "gdi/gdi.h"
#include "modlx/api.h"

struct Viewport;
struct Matrix;

// Selects the graphic's pen on the viewport's attached DC for the mode; 1
// when a pen was selected, 0 for a null viewport or graphic, a viewport
// without attached DC, kinds 14 and 16 and mode 3.
MODLX_API int32_t MODLX_CALL ViewportSetupDC(Viewport* viewport, GraphicRecord* graphic,
                                             int32_t mode);
// Draws (or in mode 3 invalidates) the graphic in the viewport, or in every
// viewport of the drawing when the viewport is multi-view.  The graphic
// must have every bit of the flag mask (0x1 added unless the mask has 0x8;
// -1 accepts any).
MODLX_API void MODLX_CALL GraphicDrawEx2(GraphicRecord* graphic, const Matrix* matrix,
                                         Viewport* viewport, int32_t mode, int32_t mask);
// Redraws the drawing (or the device rectangle of it) in the viewport:
// redraw mode bit 0 draws the layers in passes by drawing order, then the
// selected graphics (highlighted when the redraw mode is 1).
MODLX_API void MODLX_CALL DrawingRedraw(DrawingRecord* drawing, Viewport* viewport,
                                        const RECT* rect, int32_t redraw_mode);
