// Image lists: rows of equally sized images (with or without a mask) kept
// in memory, filled from bitmaps and icons and drawn into any DC, plain,
// transparent or blended with a colour.
#pragma once

#include "comctl/common.h"
#include "gdi/gdi.h"

struct IMAGELIST__;
using HIMAGELIST = IMAGELIST__*;

#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLORDDB 0x00FEu
#define ILC_COLOR4 0x0004u
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILC_PALETTE 0x0800u

#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
#define ILD_BLEND25 0x0002u
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x0004u
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x0010u
#define ILD_IMAGE 0x0020u

struct IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
};

// Images of cx by cy (1 to 256 pixels each way; otherwise null).  The
// colour depth: ILC_COLOR and ILC_COLOR4 keep 16 colours, ILC_COLOR8 the
// 256 standard colours, ILC_COLOR16 5 bits per component, the others every
// colour.  initial and grow only size the store ahead (negative counts as 0).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Shrinks (dropping images at the end) or grows (black, opaque images).
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Appends the bitmap's width / cx images (its top cy rows; rows it lacks
// stay black); with a mask list, the mask bitmap's white pixels are the
// transparent ones (no mask bitmap: all opaque).  Returns the index of the
// first new image, -1 on failure.  The bitmaps are only read.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add; the pixels of exactly the mask colour become the
// transparent ones (of a list without a mask they are drawn as they are).
// The caller's bitmap is left as it was.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour);
// Replaces image index (-1 appends) with the icon scaled to the image size
// by nearest pixel; returns the index, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST list, int index);
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
// The colour drawn under the transparent pixels by ILD_NORMAL (CLR_NONE,
// the start value, draws them transparent); returns the previous one.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Draws image index at (x, y).  ILD_TRANSPARENT leaves the DC's pixels
// under transparent pixels; ILD_BLEND50 (ILD_BLEND25) mixes every drawn
// pixel half (a quarter) with the highlight colour; ILD_MASK draws the mask
// (black opaque, white transparent).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// As ImageList_Draw within dx by dy (0: the image size); background is the
// colour under transparent pixels (CLR_NONE transparent, CLR_DEFAULT the
// list's), foreground the blend colour (CLR_DEFAULT the highlight colour,
// CLR_NONE no blending).
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy,
                      COLORREF background, COLORREF foreground, UINT style);
// A bitmap copy of the image and of its mask (the caller deletes both), and
// the image's rectangle in them (0, 0, cx, cy).
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);

namespace qv::comctl {

// The colour of one pixel of an image as stored (0x00RRGGBB), and whether
// it is opaque; false for a bad list, index or point.
bool ImagePixel(HIMAGELIST list, int index, int x, int y, uint32_t* rgb, bool* opaque);
// Image lists alive, for leak checks.
size_t LiveImageLists();

}  // namespace qv::comctl
