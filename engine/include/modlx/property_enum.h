// Property enumeration: a graphic's properties listed with names and
// values, holders of the properties that graphics have in common, and the
// default tree of a property style.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "ole/types.h"

struct GraphicRecord;
struct DrawingRecord;

// Lists the graphic's properties into the arrays (each resized to the
// property count when given, made anew when null): long ids, wide names
// and values read as text.  The number listed; 0 on failure.
MODLX_API int32_t MODLX_CALL GraphicEnumerateProperties(GraphicRecord* graphic, SAFEARRAY** ids, SAFEARRAY** names,
                                                        SAFEARRAY** values);
// A new property-set holder of the properties that the graphic's children
// with the mask flags (children set) or the graphic itself have in common;
// a property whose values differ holds none.  0 when none.
MODLX_API GraphicRecord* MODLX_CALL GraphicGetPropertySet(GraphicRecord* graphic, uint32_t mask, int32_t children);
// A holder of the property types of the root's normal children: a
// property of different types holds VT_ERROR DISP_E_TYPEMISMATCH.
MODLX_API GraphicRecord* MODLX_CALL DrawingGetPropertyTypes(DrawingRecord* drawing);
MODLX_API int32_t MODLX_CALL GraphicEditProperties(GraphicRecord* graphic);
// The default tree group of the property style, built and entered on
// first use; 0 for an unknown style.
MODLX_API GraphicRecord* MODLX_CALL DrawingGetDefaultsTree(DrawingRecord* drawing, const char* style, int32_t kind,
                                                          int32_t regen_id);
