// Extents: axis-aligned boxes of six floats with a dirty flag, the largest
// float meaning unset.  An extents record begins with the same fields as a
// graphic record, so every Extents export also accepts a graphic (cast).
#pragma once

#include "modlx/api.h"

struct Extents;
struct Matrix;

// A new record: dirty, all six bounds FLT_MAX; null when out of memory.
MODLX_API Extents* MODLX_CALL ExtentsNewEx();
// Tells the wrapper, frees the record and clears the handle.
MODLX_API void MODLX_CALL ExtentsDispose(Extents** extents);
// Orders each pair, stores them as floats and clears dirty; the box is left
// dirty and 0 returned when it is not valid.
MODLX_API int32_t MODLX_CALL ExtentsSet(Extents* extents, double x1, double y1, double z1,
                                        double x2, double y2, double z2);
MODLX_API void MODLX_CALL ExtentsSetDirty(Extents* extents, int32_t dirty);
// The dirty bit alone, nothing else marked; returns the record.
MODLX_API Extents* MODLX_CALL ExtentsSetDirtyOnly(Extents* extents, int32_t dirty);
MODLX_API int32_t MODLX_CALL ExtentsGetDirty(const Extents* extents);
MODLX_API double MODLX_CALL ExtentsGetX1(const Extents* extents);
MODLX_API double MODLX_CALL ExtentsGetX2(const Extents* extents);
MODLX_API double MODLX_CALL ExtentsGetY1(const Extents* extents);
MODLX_API double MODLX_CALL ExtentsGetY2(const Extents* extents);
MODLX_API double MODLX_CALL ExtentsGetZ1(const Extents* extents);
MODLX_API double MODLX_CALL ExtentsGetZ2(const Extents* extents);
// 1 for a record that is not dirty, with x1 <= x2, y1 <= y2 and no bound
// FLT_MAX (z order is not required); 0 for null.
MODLX_API int32_t MODLX_CALL ExtentsValid(const Extents* extents);
// Copies the dirty bit and the six bounds.
MODLX_API void MODLX_CALL ExtentsCopyFrom(Extents* destination, const Extents* source);
// 1 when inner lies inside outer in x and y (strictly with the flag).
MODLX_API int32_t MODLX_CALL ExtentsTotallyInExtents(const Extents* inner, const Extents* outer,
                                                     int32_t strict);
// The smallest box holding the transformed box (null matrix: identity);
// returns what ExtentsSet returns.
MODLX_API int32_t MODLX_CALL ExtentsTransform(Extents* extents, const Matrix* matrix);
// Grows the box by the point (a dirty box becomes the point).
MODLX_API void MODLX_CALL ExtentsAddVertex(Extents* extents, const VertexRecord* vertex);
// After a vertex was removed: kept when it lay strictly inside in x and y,
// else marked dirty.
MODLX_API void MODLX_CALL ExtentsDeleteVertex(Extents* extents, const VertexRecord* vertex);
// After a graphic was removed: kept when its stored box is valid and lies
// strictly inside in x and y, else marked dirty; nothing for dirty extents
// or an unlimited graphic.
MODLX_API void MODLX_CALL ExtentsDeleteGraphic(Extents* extents, const GraphicRecord* graphic);
