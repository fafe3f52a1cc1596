// Viewports: one view of a drawing on a window or device context.
//
// A viewport maps a world window (an extents record of its own) onto a
// client rectangle in device units: device x = (world x - origin x) *
// scale x, device y = (world y - origin y) * scale y; for the usual
// rectangle scale y is negative, so world y grows upwards.  It may carry a
// view matrix and a camera (owned), and keeps the pen and dash state of the
// redraw while its device context is attached.  Attach and detach nest; the
// GDI state of the first attach lasts until the last detach.
//
// No export reports through the result code.  Not thread-safe: viewports
// belong to the user-interface thread.
#pragma once

#include "gdi/gdi.h"
#include "modlx/api.h"

struct Viewport;
struct Extents;
struct Matrix;
struct Camera;
struct IWrapperLink;

// Viewport flag bits.
#define VIEWPORT_FIT_ASPECT 0x1  // kept from the last accepted ViewportSetExtentsEx
#define VIEWPORT_SAME_SCALE 0x2
#define VIEWPORT_ACTIVE 0x100
#define VIEWPORT_MULTI_VIEW 0x200
#define VIEWPORT_PAPER_SPACE 0x400
#define VIEWPORT_MODEL_SPACE 0x800
// ViewportSetExtentsEx flags: the two above and a 1% margin on each side.
#define VIEWPORT_EXTENTS_MARGIN 0x4

// Life cycle and binding.
// A new viewport: unset extents, map mode MM_TEXT, multi-view, paper space
// and model space; null when out of memory.
MODLX_API Viewport* MODLX_CALL ViewportNewEx();
// Tells the wrapper (Attach with null), unlinks the viewport from its
// drawing's list unless detached, detaches a window DC completely, frees
// extents, matrix and camera and the record, and clears the handle.
MODLX_API void MODLX_CALL ViewportDispose(Viewport** viewport);
// A new viewport with the rectangle, extents, window (or outside DC), map
// mode, mapping, active, paper-space and model-space flags and copies of
// the matrix and camera; not the drawing, the multi-view flag or the pen
// state.  Null when out of memory.
MODLX_API Viewport* MODLX_CALL ViewportCopy(const Viewport* viewport);
// The same fields copied into an existing viewport (its old matrix and
// camera freed first); returns the destination.
MODLX_API Viewport* MODLX_CALL ViewportCopyFrom(const Viewport* source, Viewport* destination);
// Detaches a still-attached window DC completely, then stores the window,
// DC, map mode and outside-DC flag with the attach count 0.
MODLX_API void MODLX_CALL ViewportSetGDIStuff(Viewport* viewport, HWND window, HDC dc,
                                              int32_t map_mode, int32_t outside_dc);
MODLX_API HDC MODLX_CALL ViewportGetDC(const Viewport* viewport);
MODLX_API HWND MODLX_CALL ViewportGetWindow(const Viewport* viewport);
MODLX_API int32_t MODLX_CALL ViewportGetMapMode(const Viewport* viewport);
MODLX_API int32_t MODLX_CALL ViewportGetAttachCount(const Viewport* viewport);
// Counted; the first attach gets a window's DC, selects the stock null
// brush and black pen and sets up the drawing state.  Returns the count.
MODLX_API int32_t MODLX_CALL ViewportAttachDC(Viewport* viewport);
// Counted; the last detach restores what the first attach replaced and
// releases a window DC.  Returns the remaining count (0 when not attached).
MODLX_API int32_t MODLX_CALL ViewportDetachDC(Viewport* viewport);
// 1 for a DC that is not a metafile, has RC_PALETTE and at least 256
// palette entries.
MODLX_API int32_t MODLX_CALL IsPaletteSupported(HDC dc);
MODLX_API DrawingRecord* MODLX_CALL ViewportGetDrawing(const Viewport* viewport);
// Stores the drawing; a different drawing marks the viewport detached.
MODLX_API Viewport* MODLX_CALL ViewportSetDrawing(Viewport* viewport, DrawingRecord* drawing);
// The detached flag.
MODLX_API int32_t MODLX_CALL ViewportGetIsSet(const Viewport* viewport);
MODLX_API IWrapperLink* MODLX_CALL ViewportGetWrapper(const Viewport* viewport);
MODLX_API Viewport* MODLX_CALL ViewportSetWrapper(Viewport* viewport, IWrapperLink* wrapper);

// World window and mapping.
MODLX_API void MODLX_CALL ViewportGetRect(const Viewport* viewport, RECT* out);
// Stores the rectangle (an empty width or height becomes 1); extents that
// are not degenerate follow it at the kept scales.
MODLX_API void MODLX_CALL ViewportSetRect(Viewport* viewport, const RECT* rect);
// The owned extents record (not a copy).
MODLX_API Extents* MODLX_CALL ViewportGetExtents(Viewport* viewport);
// Sets the world window and the mapping; 1 when accepted, 0 when refused
// (scale outside 1e-7 .. 5e6, no rectangle).  Either way the drawing's
// previous-view extents and $VPXMIN, $VPXMAX, $VPYMIN, $VPYMAX are written.
MODLX_API int32_t MODLX_CALL ViewportSetExtentsEx(Viewport* viewport, double x1, double y1,
                                                  double z1, double x2, double y2, double z2,
                                                  int32_t flags);
MODLX_API int32_t MODLX_CALL ViewportSetExtents(Viewport* viewport, const Extents* extents,
                                                int32_t flags);
// Intersects the world window with the extents: 0 unchanged, 2 changed, 3
// changed and empty.
MODLX_API int32_t MODLX_CALL ViewportClipExtents(Viewport* viewport, const Extents* extents);
// Scales by 1.5 (in) or 2/3 (out); the world point under the device point
// moves to the rectangle's centre.
MODLX_API void MODLX_CALL ViewportZoomIn(Viewport* viewport, int32_t x, int32_t y);
MODLX_API void MODLX_CALL ViewportZoomOut(Viewport* viewport, int32_t x, int32_t y);
// Folds the matrix's scale and offset into the mapping, extents and
// greeking size; writes the old origin x, scale x, origin y, scale y.
// Returns 1.
MODLX_API int32_t MODLX_CALL ViewportTransform(Viewport* viewport, const Matrix* matrix,
                                               double* origin_x, double* scale_x,
                                               double* origin_y, double* scale_y);
// Stores the four values (extents and greeking size untouched).
MODLX_API void MODLX_CALL ViewportResetCoeffs(Viewport* viewport, double origin_x, double scale_x,
                                              double origin_y, double scale_y);
MODLX_API Matrix* MODLX_CALL ViewportGetMatrix(const Viewport* viewport);
// Takes over the matrix (the replaced one is not freed).
MODLX_API Viewport* MODLX_CALL ViewportSetMatrix(Viewport* viewport, Matrix* matrix);
MODLX_API Camera* MODLX_CALL ViewportGetCamera(const Viewport* viewport);
// Takes over the camera (the replaced one is not freed).
MODLX_API Viewport* MODLX_CALL ViewportSetCamera(Viewport* viewport, Camera* camera);

// Conversions.  In and out may be the same vertex.
// World (after the view matrix) to device, z 0.
MODLX_API void MODLX_CALL ViewportEVtoWV(const Viewport* viewport, const VertexRecord* in,
                                         VertexRecord* out, int32_t work_plane);
// Device to world, z 0.
MODLX_API void MODLX_CALL ViewportWVtoEV(const Viewport* viewport, const VertexRecord* in,
                                         VertexRecord* out, int32_t work_plane);
MODLX_API BOOL MODLX_CALL ViewportDPtoLP(Viewport* viewport, POINT* points, int32_t count);
MODLX_API BOOL MODLX_CALL ViewportLPtoDP(Viewport* viewport, POINT* points, int32_t count);
// |distance * scale| of the x axis for 'X'/'x', else of the y axis.
MODLX_API double MODLX_CALL ViewportDistanceEtoW(const Viewport* viewport, double distance,
                                                 int32_t axis);
// |distance / scale|; |distance * 1e10| for a zero scale.
MODLX_API double MODLX_CALL ViewportDistanceWtoE(const Viewport* viewport, double distance,
                                                 int32_t axis);
// A distance in the scale system in drawing units: scale system 2 (device,
// inches) is converted through the DC's resolution; others give |distance|.
MODLX_API double MODLX_CALL ViewportGetScaleSystemDistance(Viewport* viewport, double distance,
                                                           int32_t scale_system);
// The extents as a device rectangle, clipped to the clip rectangle or else
// to +-32000; 1 when nothing was clipped.
MODLX_API int32_t MODLX_CALL ViewportExtentsToLP(const Viewport* viewport, const Extents* extents,
                                                 RECT* out, const RECT* clip);
// The graphic's up-to-date extents (under the matrix) as a device
// rectangle; 0 when the graphic has no extents.
MODLX_API int32_t MODLX_CALL ViewportGraphicToLP(const Viewport* viewport, GraphicRecord* graphic,
                                                 const Matrix* matrix, RECT* out);
MODLX_API int32_t MODLX_CALL ViewportGetLOGPIXELSX(const Viewport* viewport);
MODLX_API void MODLX_CALL ViewportSetLOGPIXELSX(Viewport* viewport, int32_t value);

// Pen state and flags.
MODLX_API uint16_t MODLX_CALL ViewportGetLineStyle(const Viewport* viewport);
// Selects a line style of the attached drawing; returns the previous id.
MODLX_API uint16_t MODLX_CALL ViewportSetLineStyle(Viewport* viewport, uint16_t id, int32_t force);
// The id of "CONTINUOUS", cached at the first attach.
MODLX_API uint16_t MODLX_CALL ViewportGetCID(const Viewport* viewport);
MODLX_API int32_t MODLX_CALL ViewportGetColor(const Viewport* viewport);
MODLX_API int32_t MODLX_CALL ViewportGetIsStyled(const Viewport* viewport);
MODLX_API int32_t MODLX_CALL ViewportIsActive(const Viewport* viewport);
MODLX_API Viewport* MODLX_CALL ViewportSetActive(Viewport* viewport, int32_t on);
MODLX_API int32_t MODLX_CALL ViewportIsMultiView(const Viewport* viewport);
MODLX_API Viewport* MODLX_CALL ViewportSetMultiView(Viewport* viewport, int32_t on);
MODLX_API int32_t MODLX_CALL ViewportIsPaperSpace(const Viewport* viewport);
MODLX_API Viewport* MODLX_CALL ViewportSetPaperSpace(Viewport* viewport, int32_t on);
MODLX_API int32_t MODLX_CALL ViewportIsModelSpace(const Viewport* viewport);
MODLX_API Viewport* MODLX_CALL ViewportSetModelSpace(Viewport* viewport, int32_t on);
// Fills the extents' device rectangle (clipped to the DC's clip box) with
// the stock gray brush and no pen.
MODLX_API void MODLX_CALL ViewportDrawGrayRect(Viewport* viewport, const Extents* extents);
