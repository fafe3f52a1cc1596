// Device output: drawing a graphic (or the selected children of one) into
// an outside device context, a new bitmap, a Windows metafile picture or a
// packed device-independent bitmap, and the DIB helpers.
//
// Flag masks: with bit 0x4 (selected) in the mask, the graphic's children
// that have every bit of the mask are fitted and drawn one by one with the
// mask less 0x4; otherwise the graphic itself is drawn with the mask.
//
// DIBs handed out and taken here are moveable global blocks (GlobalAlloc)
// holding a 40-byte info header, the colour table and the rows, bottom row
// first.  A DIB taken in is checked first and refused (0) unless its header
// is 12 or 40 bytes, its width and height are 1 to 32767, it has one plane,
// 1, 4, 8, 24 or 32 bits per pixel uncompressed, a colour count within its
// bit count's range, and the block holds its colour table and image.
//
// Failures answer 0 (nothing for GraphicDrawDC); the result code is not
// set.  Not thread-safe.
#pragma once

#include "gdi/gdi.h"
#include "modlx/api.h"

struct Viewport;
struct Matrix;

// Draws into the DC, fitted into (0, 0, width, height) of the rectangle.
MODLX_API void MODLX_CALL GraphicDrawDC(GraphicRecord* graphic, DrawingRecord* drawing,
                                        int32_t mode, int32_t mask, HDC dc, const RECT* rect,
                                        Viewport* viewport, int32_t ignored);
// A new bitmap of the size with the graphic fitted in, black on white; a
// monochrome bitmap unless screen-compatible.  The caller deletes it.
MODLX_API HBITMAP MODLX_CALL GraphicMakeBitmap(GraphicRecord* graphic, DrawingRecord* drawing,
                                               int32_t mode, int32_t mask, int32_t width,
                                               int32_t height, int32_t screen_compatible,
                                               Viewport* viewport, int32_t ignored,
                                               const Matrix* matrix);
// Draws through an off-screen bitmap of the rectangle's size copied to the
// rectangle's top left (stretched when the DC's mapping is not one to one);
// 1 on success.
MODLX_API int32_t MODLX_CALL GraphicDrawDCBitmap(GraphicRecord* graphic, DrawingRecord* drawing,
                                                 int32_t mode, int32_t mask, HDC dc,
                                                 const RECT* rect, int32_t screen_compatible);
// A metafile picture block: int16 map mode 8, int16 width, int16 height,
// 16 reserved bits, then the Windows metafile; *length gets its size.
// Sizes of 0 or less or above 32767 are refused.
MODLX_API HGLOBAL MODLX_CALL GraphicMakeMetaFilePictDirect(GraphicRecord* graphic,
                                                           DrawingRecord* drawing, int32_t width,
                                                           int32_t height, int32_t children,
                                                           int32_t* length);
MODLX_API HGLOBAL MODLX_CALL GraphicMakeMetaFilePictIndirect(GraphicRecord* graphic,
                                                             DrawingRecord* drawing, int32_t width,
                                                             int32_t height, int32_t children,
                                                             int32_t* length);
// A packed DIB of the graphic drawn into a bitmap of the size; *size gets
// the block's size (0 on failure).
MODLX_API HGLOBAL MODLX_CALL GraphicMakeDIB(GraphicRecord* graphic, DrawingRecord* drawing,
                                            int32_t width, int32_t height,
                                            int32_t screen_compatible, int32_t children,
                                            int32_t* size);
// A packed DIB of the bitmap (bits per pixel 0: the bitmap's own).
MODLX_API HGLOBAL MODLX_CALL DibFromBitmap(HBITMAP bitmap, DWORD compression,
                                           int32_t bits_per_pixel, HPALETTE palette,
                                           int32_t* size);
// A device bitmap of the DIB; stretched (into a white bitmap, centred when
// the aspect is kept) when a size is given that differs in both directions.
MODLX_API HBITMAP MODLX_CALL BitmapFromDib(HGLOBAL dib, HDC dc, HPALETTE palette,
                                           const SIZE* size, int32_t keep_aspect);
// A palette of the DIB's colour table (256 black entries without one); 0
// for a header other than 40 bytes.
MODLX_API HPALETTE MODLX_CALL CreateDibPalette(HGLOBAL dib);
// Colour-table entries and bytes of a DIB header (info or core).
MODLX_API int32_t MODLX_CALL DibNumColors(const void* header);
MODLX_API uint16_t MODLX_CALL PaletteSize(const void* header);
