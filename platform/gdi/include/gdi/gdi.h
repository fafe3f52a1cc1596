// GDI device contexts and drawing: window DCs on headless windows' pixel
// buffers, the screen DC, memory DCs and bitmaps, pens, brushes, regions,
// stock objects, map modes, clipping and the raster output calls.
//
// Pixels are 32-bit (0x00RRGGBB in memory); raster operations are done
// bitwise on the pixels, so an exclusive-or figure drawn twice restores the
// buffer exactly.  Shapes are rasterised without antialiasing and follow
// GDI's pixel rules: a line leaves out its last pixel, Rectangle and Ellipse
// leave out the right and bottom edge of their box, device coordinates are
// whole numbers.  The headless side (windows, recording DCs, PNG output) is
// in "gdi/headless.h".
//
// What is drawn differently from a display driver, or not at all: a
// styled pen wider than one pixel draws solid; PS_INSIDEFRAME draws like
// PS_SOLID; a geometric pen one pixel wide draws like a cosmetic one;
// ExtCreatePen takes no user styles and draws a hatched brush in its colour;
// BitBlt and StretchBlt stretch by nearest pixel (no halftoning); SaveDC
// does not save the path; text is filled from unhinted glyph outlines
// without antialiasing (fonts and text: "gdi/font.h").
//
// Metafile DCs (CreateMetaFile) record standard Windows-metafile records
// and draw nothing; they answer GetDeviceCaps with TECHNOLOGY = DT_METAFILE,
// LOGPIXELSX = LOGPIXELSY = 0 and the screen's other values (no RC_PALETTE),
// GetClipBox with RGN_ERROR (a metafile has no clip box of its own),
// GetPixel with CLR_INVALID, and BeginPath with FALSE (metafiles hold no
// paths, so figures are recorded as drawn).  Printer DCs (CreateDC) draw on
// a page bitmap at the printer's resolution and write each finished page
// into a PDF file.
//
// Not thread-safe: device contexts belong to the user-interface thread.
#pragma once

#include "win/types.h"
#include "win/window.h"

QV_DECLARE_HANDLE(HDC);
QV_DECLARE_HANDLE(HPEN);
QV_DECLARE_HANDLE(HBRUSH);
QV_DECLARE_HANDLE(HBITMAP);
QV_DECLARE_HANDLE(HRGN);
QV_DECLARE_HANDLE(HFONT);
QV_DECLARE_HANDLE(HPALETTE);
QV_DECLARE_HANDLE(HMETAFILE);
using HGDIOBJ = void*;
using ULONG_PTR = uintptr_t;

#define CLR_INVALID 0xFFFFFFFFu
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000u | static_cast<WORD>(i)))

// Pen styles, end caps, joins and types.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Object types (GetObjectType, GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11

// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt, PatBlt).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Background modes, polygon fill modes.
#define TRANSPARENT 1
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2

// Map modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Region complexity and combination modes.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// GetDeviceCaps indexes and values.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_METAFILE 5
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPEN) == 16, "LOGPEN keeps its Win32 layout");
static_assert(sizeof(LOGPALETTE) == 8, "LOGPALETTE keeps its Win32 layout");

using LINEDDAPROC = void (*)(int x, int y, LPARAM data);

// Device contexts.
HDC GetDC(HWND window);  // 0 gives the screen DC
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);  // 0: compatible with the screen
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

// Objects.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                  const DWORD* style_lengths);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// The brush repeats a copy of the bitmap from the device origin; on a
// monochrome pattern black takes the DC's text colour, white its
// background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Planes must be 1; 1 bit per pixel (monochrome, rows padded to 16 bits,
// set bits white) or 32 bits per pixel (0x00RRGGBB words).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);

// Palettes.  A colour with 0x1000000 set names an entry of the DC's
// selected palette; 0x2000000 (palette-relative) is taken as plain RGB.
// The system palette exists on DCs that report RC_PALETTE: its first and
// last ten entries are the static colours, the entries between them those
// of the palette last realised in the foreground.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
HPALETTE CreatePalette(const LOGPALETTE* palette);  // 1 to 256 entries
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out);
// Palette animation: the entries from `start` (at most to the palette's
// end) whose current flags have PC_RESERVED take the given colours and
// flags; FALSE for an unknown palette or a start past its end.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Grows or shrinks the palette to 1 to 256 entries; new entries are black
// with no flags.  FALSE (nothing changed) for any other size.
BOOL ResizePalette(HPALETTE palette, UINT count);

// Drawing state.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
DWORD GdiSetBatchLimit(DWORD limit);
DWORD GdiGetBatchLimit();
BOOL GdiFlush();

// Coordinate mapping.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowExtEx(HDC dc, SIZE* out);
BOOL GetViewportExtEx(HDC dc, SIZE* out);
BOOL GetWindowOrgEx(HDC dc, POINT* out);
BOOL GetViewportOrgEx(HDC dc, POINT* out);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL LPtoDP(HDC dc, POINT* points, int count);

// Paths: between BeginPath and EndPath the line and figure calls add
// figures to the DC's path instead of drawing.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);

// A window's update region (platform/win's InvalidateRect and ValidateRect
// keep it) copied into a region.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);

// Clipping (regions are in device units).
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);

// Output.
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* out);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// Several polylines, counts[i] points each (every count at least 2), as
// one call; each runs its own dash pattern.
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Arcs run counter-clockwise as seen on the device, from the ray towards
// the start point to the ray towards the end point (all the way round when
// they meet); Chord closes the arc with a line and fills it.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int start_x, int start_y, int end_x,
         int end_y);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int start_x, int start_y, int end_x,
           int end_y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// Calls the procedure for each point of the line from (x1, y1) towards
// (x2, y2), the last point left out: the pixels LineTo would draw.
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop);

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);

// ---- device-independent bitmaps ----
// Packed DIBs keep their Win32 byte layouts: an info header (40 bytes) or a
// core header (12 bytes), the colour table, then the pixel rows bottom row
// first (a negative info-header height stores them top row first), each
// padded to 4 bytes.  Uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32-bit
// images are read; 1, 4, 8, 24 and 32-bit images are written.
#define BI_RGB 0u
#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u
#define CBM_INIT 0x4u

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue, rgbtGreen, rgbtRed;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
};
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER keeps its Win32 layout");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps its Win32 layout");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER keeps its Win32 layout");
static_assert(sizeof(RGBQUAD) == 4 && sizeof(RGBTRIPLE) == 3, "colour entries keep their size");
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO keeps its Win32 layout");

// Copies rows start .. start + lines - 1 (counted from the bottom) of the
// bitmap into the DIB bits in the format the header asks for, with the
// colour table (the DC's selected palette for 4 and 8 bits when it is not
// the default one, else the standard 16 or 256 colours; black and white
// for 1 bit).  Without bits: a bit count of 0 makes it fill in the header
// only (the bitmap's size, bit count 1 for a monochrome bitmap, else 32,
// and the image size); any other bit count fills in the image size and
// the colour table.  Returns the lines copied (1 for the header forms), 0
// on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
// A bitmap compatible with the DC (monochrome on a memory DC holding a
// monochrome bitmap, as GDI does), of the header's size, with the bits
// when init has CBM_INIT.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Draws the source rectangle of the DIB (source y counted from the bottom
// row) stretched onto the destination rectangle; returns the lines drawn,
// 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);

// ---- fonts and text ----
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[32];
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA keeps its Win32 layout");
HFONT CreateFontIndirectA(const LOGFONTA* font);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
#include "gdi/font.h"

// ---- Windows metafiles ----
// A metafile DC records every output, state, object and clipping call as
// a standard metafile record (16-bit coordinates, clamped); objects get
// slots in the metafile's object table when first selected and give them
// back when deleted.  A file name writes the metafile to that file on
// close (a disk metafile); a null name keeps it in memory.
HDC CreateMetaFileA(LPCSTR file);
HMETAFILE CloseMetaFile(HDC dc);
// The metafile's bytes: with a null buffer the size; else the bytes copied
// (0 when the buffer is too small).
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer);
// A memory metafile holding a copy of the bytes; 0 when they do not start
// with a valid metafile header.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
BOOL DeleteMetaFile(HMETAFILE metafile);
// A copy of the metafile: with a file name its bytes are also written to
// that file (a disk metafile; nothing is left of a failed write); a null
// name copies it in memory.  The caller deletes the copy's handle.
HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file);

// Playing metafiles.  The records a metafile DC writes, and the other
// drawing, state, object and clipping records of standard metafiles, are
// played on the DC; records of unknown function are skipped.  Objects made
// by played records go into the handle table (one slot per object of the
// metafile's header) and are deleted when the play ends.
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
struct METARECORD {
  DWORD rdSize;  // in 16-bit words, the record's own six bytes included
  WORD rdFunction;
  WORD rdParm[1];
};
using MFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data);
// Checks the whole metafile first (every record at least 3 words and inside
// the metafile, every object index of a record within the handle table)
// and enumerates nothing when that fails (FALSE).  Then calls the procedure
// for each record up to the end record (or the metafile's end), with a
// copy of the record; FALSE when the procedure returns 0.  While it runs,
// the metafile's RestoreDC records restore only states that its own SaveDC
// records saved (others are refused), so the caller's states stay.
BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data);
// Plays one record; objects index the handle table.  FALSE for a record
// whose parameters do not fit its size, an index outside the table or a
// call that fails; TRUE for a skipped record.
BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects);
// Every record through PlayMetaFileRecord.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);

// ---- printers ----
// A printer DC: the device name is free, the output is the PDF file to
// write.  Pages are US Letter at 300 dots per inch unless the headless side
// sets another size (qv::gdi::CreatePdfPrinterDC).  Drawing happens between
// StartPage and EndPage; EndPage adds the page to the PDF and clears it.
struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // overrides the DC's output file when set
  LPCSTR lpszDatatype;
  DWORD fwType;
};
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// ---- user-interface drawing (FillRect, DrawText, DrawEdge ...) ----
#include "gdi/uidraw.h"
