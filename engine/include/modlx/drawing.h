// The drawing record: one document of an application, owning its keyed
// tables (variables, views, property styles, line styles, layers, brush
// styles, template macros, application ids, blocks, property trees), its
// list of viewports, its root graphic, its work plane and its path and
// title.  Also the exports that work on the drawing as a whole: scale and
// scale systems, the standard number and angle texts, named views, and the
// layers of the drawing.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "win/unknown.h"

struct IWrapperLink;
struct Extents;
struct Matrix;
struct Viewport;

// A new drawing, or null.  With both an outer object and an out pointer
// the automation library makes the drawing's automation object (DwgHook);
// a failing hook disposes the drawing.  The drawing has no root graphic and
// belongs to no application until AppDrawingNewEx takes it in.
MODLX_API DrawingRecord* MODLX_CALL DrawingNewEx(IUnknown* outer, IUnknown** inner);
// Frees the drawing and everything it owns; clears the handle.
MODLX_API void MODLX_CALL DrawingDispose(DrawingRecord** drawing);
// Sets the root graphic (the previous one is not disposed).
MODLX_API void MODLX_CALL DrawingSetGraphic(DrawingRecord* drawing, GraphicRecord* root);
MODLX_API IWrapperLink* MODLX_CALL DrawingGetWrapper(DrawingRecord* drawing);
// Only stores the pointer; returns the drawing.
MODLX_API DrawingRecord* MODLX_CALL DrawingSetWrapper(DrawingRecord* drawing, IWrapperLink* wrapper);

// Tables of the drawing (null when none).
MODLX_API TableRecord* MODLX_CALL DrawingGetTable(DrawingRecord* drawing, const char* suffix);
MODLX_API TableRecord* MODLX_CALL ViewGetHandle(DrawingRecord* drawing);
MODLX_API TableRecord* MODLX_CALL DrawingGetPropertyTrees(DrawingRecord* drawing);
MODLX_API TableRecord* MODLX_CALL DrawingGetPropertyStyles(DrawingRecord* drawing);
MODLX_API TableRecord* MODLX_CALL BrushStyleGetHandle(DrawingRecord* drawing);
MODLX_API TableRecord* MODLX_CALL LineStyleGetHandle(DrawingRecord* drawing);
MODLX_API TableRecord* MODLX_CALL BlocksFromDrawing(DrawingRecord* drawing);
// Ids of the first entry of a name (0 when none).
MODLX_API uint16_t MODLX_CALL PropertyStyleGetID(DrawingRecord* drawing, const char* name);
MODLX_API uint16_t MODLX_CALL PropertyTreeGetID(DrawingRecord* drawing, const char* name);
// The id of the property-tree entry whose datum is the graphic (0 when none).
MODLX_API uint16_t MODLX_CALL PropertyTreeGetIDFromGraphic(DrawingRecord* drawing, GraphicRecord* graphic);

// Scale and scale systems (kept in the drawing's variables).
MODLX_API void MODLX_CALL DrawingGetScale(DrawingRecord* drawing, VertexRecord* factors);
MODLX_API void MODLX_CALL DrawingSetScale(DrawingRecord* drawing, double scale);
MODLX_API int32_t MODLX_CALL DrawingGetScaleSystem(DrawingRecord* drawing, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL DrawingSetScaleSystem(DrawingRecord* drawing, const char* name);
// Stores "a : b" / "a = b" with '.' as the decimal point in $PSCALE and sets
// the scale to its value.
MODLX_API void MODLX_CALL DrawingSetScaleString(DrawingRecord* drawing, const char* text);
// $PSCALE with the system's decimal character; rebuilt from the scale when
// it does not parse.  Returns the length.
MODLX_API int32_t MODLX_CALL DrawingGetScaleString(DrawingRecord* drawing, char* buffer, int32_t size);
MODLX_API double MODLX_CALL DrawingGetScaleValue(DrawingRecord* drawing, const char* text);
MODLX_API int32_t MODLX_CALL DrawingMakeScaleString(DrawingRecord* drawing, double scale, char* buffer,
                                                    int32_t size);
MODLX_API int32_t MODLX_CALL UnitsMakeScaleString(TableRecord* units, double scale, char* buffer, int32_t size);
// Left divided by right of "a : b" or "a = b"; 0 when it does not parse.
MODLX_API double MODLX_CALL UnitsGetScaleValue(TableRecord* units, const char* text);
// Picks the largest scale of a scale system (0 = the drawing's) that fits
// the limits onto the paper (0 = the drawing's paper size).
MODLX_API void MODLX_CALL DrawingSetScaleFromSystem(DrawingRecord* drawing, uint16_t system, const Extents* paper);
MODLX_API int32_t MODLX_CALL DrawingReplaceDuplicates(DrawingRecord* drawing);

// Coordinate space (0 world, 1 paper) and the standard texts of numbers
// and angles in the unit of the current space.
MODLX_API int32_t MODLX_CALL DrawingGetCoordSpace(DrawingRecord* drawing);
MODLX_API void MODLX_CALL DrawingSetCoordSpace(DrawingRecord* drawing, int32_t space);
MODLX_API uint16_t MODLX_CALL DrawingGetCoordSpaceUnit(DrawingRecord* drawing, int32_t flag);
MODLX_API int32_t MODLX_CALL DrawingStdNumericToText(DrawingRecord* drawing, double value, char* buffer,
                                                     int32_t size, int32_t flag);
MODLX_API int32_t MODLX_CALL DrawingStdNumericToTextEx(DrawingRecord* drawing, double value, char* buffer,
                                                       int32_t size, int32_t scale_flag, uint16_t selector);
MODLX_API int32_t MODLX_CALL DrawingStdTextToNumeric(DrawingRecord* drawing, const char* text, double* value,
                                                     int32_t flag);
MODLX_API int32_t MODLX_CALL DrawingStdTextToNumericEx(DrawingRecord* drawing, const char* text, double* value,
                                                       int32_t scale_flag, uint16_t selector);
MODLX_API int32_t MODLX_CALL DrawingStdAngleToText(DrawingRecord* drawing, double radians, char* buffer,
                                                   int32_t size, int32_t flag);
MODLX_API int32_t MODLX_CALL DrawingStdTextToAngle(DrawingRecord* drawing, const char* text, double* radians,
                                                   int32_t flag);

// The viewports that show the drawing (not owned by it).
MODLX_API Viewport* MODLX_CALL DrawingViewportFirst(DrawingRecord* drawing, uintptr_t* iterator);
MODLX_API Viewport* MODLX_CALL DrawingViewportNext(DrawingRecord* drawing, uintptr_t* iterator);
MODLX_API Viewport* MODLX_CALL DrawingViewportAdd(DrawingRecord* drawing, Viewport* viewport);
MODLX_API int32_t MODLX_CALL DrawingViewportCount(DrawingRecord* drawing);
MODLX_API Viewport* MODLX_CALL DrawingViewportDelete(DrawingRecord* drawing, Viewport* viewport);
MODLX_API int32_t MODLX_CALL DrawingSetActiveViewport(DrawingRecord* drawing, Viewport* viewport);
MODLX_API Viewport* MODLX_CALL DrawingGetActiveViewport(DrawingRecord* drawing);

// Named views: entries of "_Views_" owning a copy of a viewport.
MODLX_API uint16_t MODLX_CALL ViewNew(DrawingRecord* drawing, const char* name, const Viewport* viewport);
MODLX_API Viewport* MODLX_CALL ViewGetViewport(DrawingRecord* drawing, uint16_t id);
MODLX_API uint16_t MODLX_CALL ViewSetViewport(DrawingRecord* drawing, uint16_t id, const Viewport* viewport);
MODLX_API int32_t MODLX_CALL ViewDelete(DrawingRecord* drawing, uint16_t id);
MODLX_API Extents* MODLX_CALL DrawingGetPreviousViewExtents(DrawingRecord* drawing);

// The work plane: a graphic outside the tree, owned by the drawing.
MODLX_API GraphicRecord* MODLX_CALL DrawingCreateWorkPlane(DrawingRecord* drawing, const Matrix* matrix);
MODLX_API GraphicRecord* MODLX_CALL DrawingGetWorkPlane(DrawingRecord* drawing);
MODLX_API DrawingRecord* MODLX_CALL DrawingSetWorkPlane(DrawingRecord* drawing, GraphicRecord* plane);
MODLX_API DrawingRecord* MODLX_CALL DrawingDeleteWorkPlane(DrawingRecord* drawing);
MODLX_API const Matrix* MODLX_CALL WorkPlaneGetMatrix(DrawingRecord* drawing);
MODLX_API void MODLX_CALL WorkPlaneSetMatrix(DrawingRecord* drawing, const Matrix* matrix);
MODLX_API void MODLX_CALL WorkPlaneGetExtents(DrawingRecord* drawing, Extents* extents, int32_t flag);

// Path and title: a null or empty text stores none.  The getters copy at
// most size - 1 bytes and return the copied length (the stored length with
// a null buffer; 0 when nothing is stored).
MODLX_API void MODLX_CALL DrawingSetPathName(DrawingRecord* drawing, const char* text);
MODLX_API void MODLX_CALL DrawingSetTitle(DrawingRecord* drawing, const char* text);
MODLX_API int32_t MODLX_CALL DrawingGetPathName(DrawingRecord* drawing, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL DrawingGetTitle(DrawingRecord* drawing, char* buffer, int32_t size);
