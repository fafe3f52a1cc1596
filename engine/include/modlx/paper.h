// Paper sizes: the application's list of named sheets ("_Paper_", whose
// data are display texts naming the size as "width x height", such as
// "ANSI A Size (8.5 in x 11 in)"), and the drawing's own sheet size
// ($PAPERW, $PAPERH in tenths of millimetres) and page margins.
#pragma once

#include <cstdint>

#include "modlx/api.h"

MODLX_API TableRecord* MODLX_CALL PaperGetHandle(AppRecord* app);
// Copies the display text (cut to size - 1); its length; 0 for a size below
// 1, a null buffer, id 0 or an absent entry.
MODLX_API int32_t MODLX_CALL PaperGetName(AppRecord* app, uint16_t id, char* buffer, int32_t size);
// 1 with the sheet's size in millimetres; 0 (and both 0) when the id is 0,
// absent, or its text names no size.
MODLX_API int32_t MODLX_CALL PaperGetSize(AppRecord* app, uint16_t id, double* width, double* height);
// Reads "width x height" out of a display text (the last " x " separates
// the sides); with a units table its paper unit ($LUPAPER1) is the default
// unit of sides without one.  1 with the size in millimetres.
MODLX_API int32_t MODLX_CALL PaperGetSizeFromEntry(AppRecord* app, TableRecord* units, const char* text,
                                                   double* width, double* height);
// Writes "width x height" in the paper unit with its unit text; returns the
// second side's formatting result, 0 when the buffer is too small.
MODLX_API int32_t MODLX_CALL PaperMakeEntryFromSize(TableRecord* units, double width, double height,
                                                    char* buffer, int32_t size);
// Frees the entry's text and deletes the entry; id 0 does nothing.
MODLX_API void MODLX_CALL PaperDispose(AppRecord* app, uint16_t id);

// The drawing's sheet size in tenths of millimetres (negative values read
// as 0); 0 when a pointer is null or a variable cannot be read.
MODLX_API int32_t MODLX_CALL DrawingGetPaperSize(DrawingRecord* drawing, int32_t* width, int32_t* height);
MODLX_API int32_t MODLX_CALL DrawingSetPaperSize(DrawingRecord* drawing, int32_t width, int32_t height);
MODLX_API int32_t MODLX_CALL DrawingGetPaperMargins(DrawingRecord* drawing, double* left, double* top,
                                                    double* right, double* bottom);
MODLX_API int32_t MODLX_CALL DrawingSetPaperMargins(DrawingRecord* drawing, double left, double top,
                                                    double right, double bottom);
